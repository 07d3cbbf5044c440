// An idle physics world: bodies can be made and attached to nodes, and contact listeners
// registered, but nothing is simulated. The game creates one edge box per level and nothing
// ever collides.
#pragma once

#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

struct PhysicsMaterial {
    float density = 0.1f;
    float restitution = 0.5f;
    float friction = 0.5f;
};

class PhysicsBody : public Ref {
public:
    // A rectangular edge loop of `size` centred on its node.
    static PhysicsBody* createEdgeBox(Size size, PhysicsMaterial material = {},
                                      float borderWidth = 1, Vec2 offset = {});
    Size size() const { return size_; }
    float borderWidth() const { return border_; }
    Vec2 offset() const { return offset_; }
    const PhysicsMaterial& material() const { return material_; }

private:
    Size size_;
    float border_ = 1;
    Vec2 offset_;
    PhysicsMaterial material_;
};

class PhysicsWorld {
public:
    Vec2 gravity() const { return gravity_; }
    void setGravity(Vec2 g) { gravity_ = g; }

private:
    Vec2 gravity_{0, -98};
};

}  // namespace engine
