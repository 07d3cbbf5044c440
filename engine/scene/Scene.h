// A scene: the root of a node tree that the director runs; optionally with a physics world.
#pragma once

#include <memory>
#include <string>

#include "engine/scene/Node.h"

namespace engine {

class PhysicsWorld;

class Scene : public Node {
public:
    static Scene* create();
    // A scene with an idle physics world (bodies can be attached; nothing simulates).
    static Scene* createWithPhysics();
    Scene();
    ~Scene() override;

    bool init() override;
    PhysicsWorld* physicsWorld() const { return physics_.get(); }

    // The class name (without namespaces) of the scene's first child — the screen a game puts
    // in it — or of the scene itself when it is empty. For logs, traces and tests.
    std::string screenClassName() const;

private:
    std::unique_ptr<PhysicsWorld> physics_;
};

}  // namespace engine
