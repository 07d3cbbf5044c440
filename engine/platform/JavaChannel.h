// The seam toward the app's Java part: calling a static Java method that takes one string.
//
// On a device this is a JNI call; on the desktop the host installs a stand-in that answers like
// the device would. The engine only carries the call; it does not know what the messages mean.
#pragma once

#include <cstddef>
#include <functional>

#include <string>
#include <utility>
#include <vector>
#include "engine/base/ObserverList.h"

namespace engine {

// Answers whether the class and method were found (and so the call was made).
using JavaStaticCall =
    std::function<bool(const std::string& className, const std::string& methodName,
                       const std::string& signature, const std::string& argument)>;

class JavaChannel {
public:
    static JavaChannel& instance();

    // Installs the implementation (the host's stand-in, or the JNI backend).
    void setImplementation(JavaStaticCall call) { call_ = std::move(call); }

    // Calls the static method `className.methodName(signature)` with `argument`. Answers false,
    // after one log line, when there is no implementation or the method is not found.
    bool callStaticStringMethod(const std::string& className, const std::string& methodName,
                                const std::string& signature, const std::string& argument);

    // Observers see every outgoing call (the trace records them).
    std::size_t addObserver(std::function<void(const std::string& argument)> observer);
    void removeObserver(std::size_t handle);

private:
    JavaStaticCall call_;
    ObserverList<const std::string&> observers_;
};

}  // namespace engine
