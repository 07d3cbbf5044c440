// Scenes, layers and the idle physics world.
#include "engine/scene/Scene.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/core/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Physics.h"

namespace engine {

// Scenes and layers take the director's visible size in init(), so the director must know it
// before either is created. A physics scene is an ordinary scene that is then given a world, while
// an edge box just records its dimensions and material. The screen name comes from run-time type
// information, not from a stored string.
Scene* Scene::create() {
    return createNode<Scene>();
}

Scene* Scene::createWithPhysics() {
    Scene* scene = create();
    if (scene)
        scene->physics_ = std::make_unique<PhysicsWorld>();
    return scene;
}

Scene::Scene() = default;
Scene::~Scene() = default;

bool Scene::init() {
    setContentSize(Director::instance().visibleSize());
    return true;
}

std::string Scene::screenClassName() const {
    const Node* screen = children().empty() ? this : children().front();
    const char* mangled = typeid(*screen).name();
    int status = 0;
    // The demangled text is allocated with malloc, so it is copied into a string and then freed.
    // On failure the mangled name is used instead, and freeing null does nothing.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    if (auto colon = name.rfind("::"); colon != std::string::npos)
        name = name.substr(colon + 2);
    return name;
}

Layer* Layer::create() {
    return createNode<Layer>();
}

bool Layer::init() {
    setContentSize(Director::instance().visibleSize());
    return true;
}

PhysicsBody* PhysicsBody::createEdgeBox(Size size, PhysicsMaterial material, float borderWidth,
                                        Vec2 offset) {
    auto* body = makeAutoreleased<PhysicsBody>();
    body->size_ = size;
    body->material_ = material;
    body->border_ = borderWidth;
    body->offset_ = offset;
    return body;
}

}  // namespace engine
