// What a progress action drives: a node that shows a percentage (the progress bar is one).
//
// Kept here rather than with the bar so the actions need nothing from the scene types; a node
// class takes it on as a second base and the progress actions find it with dynamic_cast.
#pragma once

namespace engine {

class PercentageNode {
public:
    virtual ~PercentageNode() = default;
    // The shown part, 0 to 100.
    virtual float percentage() const = 0;
    virtual void setPercentage(float percentage) = 0;
};

}  // namespace engine
