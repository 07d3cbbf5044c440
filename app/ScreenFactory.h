// How every screen class is made and wrapped into a scene, written once.
//
// A screen class declares no constructor of its own, so `new Screen()` zeroes the whole object
// before the base constructors run; then its initialiser runs, and the object goes to the
// autorelease pool. Each class writes its create() and createScene() in a line:
//
//   static MainMenu* create() { return createScreen<MainMenu>(); }
//   static engine::Scene* createScene() { return sceneWithScreen<MainMenu>(SceneKind::Physics); }
#pragma once

#include <utility>

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

// A zero-initialised Screen whose init(args...) has run, autoreleased; null (and deleted) when
// the initialiser fails.
template <class Screen, class... Args>
Screen* createScreen(Args&&... args) {
    return engine::createNode<Screen>(std::forward<Args>(args)...);
}

enum class SceneKind { Plain, Physics };

// Adds `layer` to `scene` as its only child and answers the scene. A null layer (a screen
// whose initialiser failed) leaves the scene empty.
inline engine::Scene* sceneHolding(engine::Scene* scene, engine::Node* layer) {
    if (scene && layer)
        scene->addChild(layer);
    return scene;
}

// A new scene (with an idle physics world for SceneKind::Physics) holding Screen::create().
template <class Screen>
engine::Scene* sceneWithScreen(SceneKind kind = SceneKind::Plain) {
    engine::Scene* scene =
        kind == SceneKind::Physics ? engine::Scene::createWithPhysics() : engine::Scene::create();
    return sceneHolding(scene, Screen::create());
}
