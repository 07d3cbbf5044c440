// The node: an element of the scene tree with a transform, children, actions and timers.
//
// Lifecycle, in the order it runs (overriders call the base first, then do their own work):
//   onEnter                     when the node joins a running scene; the base enters the
//                               children, then resumes the node's actions, timers and listeners.
//   onEnterTransitionDidFinish  when the scene's fade-in has ended (at once without a fade);
//                               the base tells the children.
//   onExitTransitionDidStart    when the scene starts fading out; the base tells the children.
//   onExit                      when the node leaves a running scene; the base pauses the node,
//                               then exits the children.
//   cleanup                     when a node is removed with cleanup: stops its actions and timers
//                               and removes its listeners, then cleans the children.
//
// Geometry: position is the anchor's place in the parent's space; the anchor is a fraction of
// the content size; rotation is in degrees, clockwise; all in design points.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Action;
class DrawList;
class Scene;

struct Color3 {
    std::uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3&) const = default;
};

class Node : public Ref {
public:
    static Node* create();
    ~Node() override;

    Node();

    // Called once by create(); a subclass returns false to make create() fail.
    virtual bool init();

    // --- The tree --------------------------------------------------------------------------
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    void addChild(Node* child, int localZOrder, const std::string& name);
    // Removes a direct child; with cleanup its actions, timers and listeners stop too.
    void removeChild(Node* child, bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void reorderChild(Node* child, int localZOrder);

    Node* parent() const { return parent_; }
    // Children in draw order (local z, then order of insertion).
    const std::vector<Node*>& children() const;
    std::size_t childCount() const { return children_.size(); }
    // The first direct child with this name or tag, or null.
    Node* childByName(std::string_view name) const;
    Node* childByTag(int tag) const;
    // The scene this node is in, or null.
    Scene* scene() const;

    // --- Properties ------------------------------------------------------------------------
    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    Vec2 position() const { return position_; }
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    Vec2 anchorPoint() const { return anchor_; }
    void setAnchorPoint(Vec2 anchor);
    Vec2 anchorPointInPoints() const {
        return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    }
    Size contentSize() const { return contentSize_; }
    virtual void setContentSize(Size size);

    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // The x scale; the game reads it where both axes are scaled alike.
    float scale() const { return scaleX_; }
    void setScale(float s) { setScale(s, s); }
    void setScale(float sx, float sy);
    void setScaleX(float sx) { setScale(sx, scaleY_); }
    void setScaleY(float sy) { setScale(scaleX_, sy); }
    float rotation() const { return rotation_; }
    void setRotation(float degrees);

    bool isVisible() const { return visible_; }
    virtual void setVisible(bool visible) { visible_ = visible; }
    // Opacity 0 to 255; it multiplies down the tree (a parent at half fades its children too).
    std::uint8_t opacity() const { return opacity_; }
    virtual void setOpacity(std::uint8_t opacity) { opacity_ = opacity; }
    Color3 color() const { return color_; }
    void setColor(Color3 color) { color_ = color; }

    int localZOrder() const { return localZ_; }
    void setLocalZOrder(int z);
    float globalZOrder() const { return globalZ_; }
    void setGlobalZOrder(float z) { globalZ_ = z; }

    // --- Transforms ------------------------------------------------------------------------
    AffineTransform nodeToParentTransform() const;
    AffineTransform parentToNodeTransform() const { return nodeToParentTransform().inverted(); }
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    // The content rectangle carried into the parent's space (axis-aligned around it).
    Rect boundingBox() const;

    // --- Actions ---------------------------------------------------------------------------
    // Starts `action` on this node (retained by the action manager). Paused while the node is
    // not in a running scene. Returns the action.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* actionByTag(int tag) const;
    std::size_t numberOfRunningActions() const;

    // --- Timers ----------------------------------------------------------------------------
    // Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);
    // Calls `fn` every `interval` seconds (0: every frame), `repeat` more times after the first
    // (kRepeatForever for ever), first after `delay`. A second schedule with the same key
    // replaces the first.
    static constexpr unsigned kRepeatForever = ~0u;
    void schedule(std::function<void(float)> fn, float interval, const std::string& key);
    void schedule(std::function<void(float)> fn, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAll();

    // Stops or restarts this node's actions, timers and event listeners (not its children's).
    void pause();
    void resume();

    // --- Lifecycle -------------------------------------------------------------------------
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- Drawing ---------------------------------------------------------------------------
    // Appends this node's own pictures; `world` maps its content space to window pixels.
    virtual void draw(DrawList& list, const AffineTransform& world, float opacity);
    // Draws this node and its visible children in draw order.
    void visit(DrawList& list, const AffineTransform& parentWorld, float parentOpacity);

    // Calls `fn` on this node and every descendant in draw order (visible or not).
    void walkInDrawOrder(const std::function<void(Node*)>& fn);

private:
    void insertChild(Node* child, int localZOrder);
    void sortChildrenIfNeeded() const;

    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;  // retained
    mutable bool childrenDirty_ = false;
    std::uint64_t arrival_ = 0;  // order of insertion, for stable z sorting

    std::string name_;
    int tag_ = -1;
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool visible_ = true;
    std::uint8_t opacity_ = 255;
    Color3 color_;
    int localZ_ = 0;
    float globalZ_ = 0;
    bool running_ = false;

    mutable AffineTransform transform_;
    mutable bool transformDirty_ = true;
};

// The usual create(): new T, init(), autoreleased; null (and deleted) when init fails.
template <class T, class... Args>
T* createNode(Args&&... args) {
    T* node = new T();
    if (!node->init(std::forward<Args>(args)...)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

}  // namespace engine
