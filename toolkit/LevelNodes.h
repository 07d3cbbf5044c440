// Null-safe helpers the level scenes use on the nodes and timelines of their scene files, so
// that a child missing from the content costs one content error and never a crash.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/base/Geometry.h"

namespace engine {
class Action;
class FiniteTimeAction;
class Node;
class ParticleSystem;
class Timeline;
}  // namespace engine

namespace levelNodes {

// Runs a new timeline of the scene file `file` on `node` and answers it; without a node nothing
// runs and the answer is null (a timeline that ran nowhere would go with the autorelease pool).
engine::Timeline* runTimelineOn(engine::Node* node, const std::string& file);

// Plays the clip `clip` of `timeline`, once or looped; nothing for a null timeline.
void playClip(engine::Timeline* timeline, const std::string& clip, bool loop);

// Shows or hides `node`; nothing for null.
void setShown(engine::Node* node, bool shown);

// Kills the live particles of `system` and starts it emitting again; nothing for null.
void restartParticles(engine::ParticleSystem* system);

// The particle system at `path` below `root` (a content error when missing or of another kind).
engine::ParticleSystem* findParticles(engine::Node* root, std::string_view path);

// Whether `node`'s bounding box (in its parent's space) contains `point`; false for null. A box
// of no width or height (a node at scale 0) holds no point.
bool boxContains(engine::Node* node, engine::Vec2 point);
// The same rule for a box the caller has worked out (Animations::getChildRect, ...).
bool rectContains(const engine::Rect& box, engine::Vec2 point);

// Whether the bounding boxes of `a` and `b` (each in its parent's space) overlap; false if
// either is null.
bool boxesIntersect(engine::Node* a, engine::Node* b);

// Whether the director has been asked to replace the scene `layer` is in (by home, next, ...).
// The incoming screen is made at once and turns scene touch on again for itself, so a level
// that must not react after such a button asks this as well as the scene-touch switch.
bool isLeavingScene(engine::Node* layer);

// The usual steps of the levels' timed chains.
engine::FiniteTimeAction* wait(float seconds);
engine::FiniteTimeAction* call(std::function<void()> fn);
// Runs the steps one after the other on `node` and answers the sequence (null for no node).
engine::Action* runSequence(engine::Node* node,
                            std::initializer_list<engine::FiniteTimeAction*> steps);

}  // namespace levelNodes
