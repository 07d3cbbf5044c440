// The node tree, transforms, actions, timers and lifecycle.
#include "engine/scene/Node.h"

#include <algorithm>

#include "engine/action/Action.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/DrawList.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {
// Keeps the tree of nodes and carries transforms, drawing and lifecycle calls through it, while
// actions, timers and listeners are delegated to the director's managers under the node as target.
// A parent holds one reference on each child; a child's parent_ is a plain back pointer. Setters
// and tree changes only mark the transform or the child order dirty, and both are rebuilt on the
// next read. Entering the running state resumes a node's work and leaving it pauses that work. The
// counter below numbers children as they are added, to break ties in z.
std::uint64_t nextArrival = 1;
}

Node::Node() = default;

Node* Node::create() {
    return createNode<Node>();
}

Node::~Node() {
    for (Node* child : children_) {
        // A child may outlive this node through other references, so its back pointer is cleared
        // before the release.
        child->parent_ = nullptr;
        child->release();
    }
    Director& director = Director::instance();
    // Timers and listeners are registered under this address, and the update timer's function
    // captures it, so they go with the node.
    director.scheduler().unscheduleAllForTarget(this);
    director.eventDispatcher().removeEventListenersForTarget(this);
}

bool Node::init() {
    return true;
}

// --- The tree --------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    // A null child is passed on with z 0 and is ignored by insertChild.
    addChild(child, child ? child->localZ_ : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child)
        return;
    // Set before the insertion, so that a child entering a running parent already has its tag in
    // onEnter.
    child->tag_ = tag;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child)
        return;
    child->name_ = name;
    insertChild(child, localZOrder);
}

void Node::insertChild(Node* child, int localZOrder) {
    if (!child || child == this)
        return;
    if (child->parent_) {
        logLine("addChild: the node already has a parent; remove it from there first");
        return;
    }
    // The parent's own reference, given back in removeChild, removeAllChildren or the destructor.
    child->retain();
    child->parent_ = this;
    child->localZ_ = localZOrder;
    child->arrival_ = nextArrival++;
    child->transformDirty_ = true;
    children_.push_back(child);
    childrenDirty_ = true;
    // A child joining a running parent has missed both announcements, so it gets them now. The
    // links are already in place, so its hooks can reach the parent and the scene.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end())
        return;
    // The exit hooks and cleanup run while parent_ is still set, so they can still look up the
    // tree.
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup the child keeps its timers, actions and listeners, paused by onExit, so that
    // it can be added again and carry on.
    if (cleanup)
        child->cleanup();
    // Searched again because the hooks may have added siblings or caused a sort, which makes the
    // earlier iterator stale.
    children_.erase(std::find(children_.begin(), children_.end(), child));
    child->parent_ = nullptr;
    // This may destroy the child, so it comes last.
    child->release();
}

void Node::removeFromParent(bool cleanup) {
    if (parent_)
        parent_->removeChild(this, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    std::vector<Node*> doomed;
    // The list is emptied up front, so hooks that add or remove children of this node do not
    // disturb the loop. During the hooks, children() no longer includes the departing nodes.
    doomed.swap(children_);
    for (Node* child : doomed) {
        if (running_) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup)
            child->cleanup();
        child->parent_ = nullptr;
        child->release();
    }
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->parent_ != this)
        return;
    child->localZ_ = localZOrder;
    // A fresh number puts the child last among equals. With A and B both at z 0 and numbered 1 and
    // 2, reordering A to z 0 makes it 3, so it now draws after B.
    child->arrival_ = nextArrival++;
    childrenDirty_ = true;
}

void Node::setLocalZOrder(int z) {
    if (parent_) {
        // The parent has to know, because its sorted list is what goes out of date.
        parent_->reorderChild(this, z);
    } else {
        localZ_ = z;
    }
}

void Node::sortChildrenIfNeeded() const {
    if (!childrenDirty_)
        return;
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        // Lower z first, then earlier arrival. Nodes with z 1, 0, 0 and arrivals 1, 2, 3 end up as
        // arrivals 2, 3, 1.
        return a->localZ_ != b->localZ_ ? a->localZ_ < b->localZ_ : a->arrival_ < b->arrival_;
    });
    childrenDirty_ = false;
}

const std::vector<Node*>& Node::children() const {
    // Returns the live list, not a copy. Adding or removing a child can invalidate iterators into
    // it, which is why the lifecycle methods copy it before calling hooks.
    sortChildrenIfNeeded();
    return children_;
}

Node* Node::childByName(std::string_view name) const {
    // Looks at direct children only; when names repeat, the first in drawing order wins.
    for (Node* child : children()) {
        if (child->name_ == name)
            return child;
    }
    return nullptr;
}

Node* Node::childByTag(int tag) const {
    for (Node* child : children()) {
        if (child->tag_ == tag)
            return child;
    }
    return nullptr;
}

Scene* Node::scene() const {
    const Node* n = this;
    while (n->parent_)
        n = n->parent_;
    // The answer is null when the topmost node is not a Scene, as in a tree that has not been
    // attached yet.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// --- Properties ------------------------------------------------------------------------------

void Node::setPosition(Vec2 p) {
    position_ = p;
    transformDirty_ = true;
}

void Node::setAnchorPoint(Vec2 anchor) {
    anchor_ = anchor;
    transformDirty_ = true;
}

void Node::setContentSize(Size size) {
    contentSize_ = size;
    transformDirty_ = true;
}

void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    transformDirty_ = true;
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    transformDirty_ = true;
}

// --- Transforms ------------------------------------------------------------------------------

AffineTransform Node::nodeToParentTransform() const {
    if (transformDirty_) {
        Vec2 anchor = anchorPointInPoints();
        // The rightmost factor acts first: shift by the anchor, scale, rotate, then move to the
        // position. With position (100, 50), anchor (20, 10) and scale 2, the origin goes to (-20,
        // -10), (-40, -20) and then (60, 30), while the anchor point itself lands on (100, 50).
        AffineTransform t = AffineTransform::translation(position_.x, position_.y);
        if (rotation_ != 0)
            t = t * AffineTransform::rotation(rotation_);
        if (scaleX_ != 1 || scaleY_ != 1)
            t = t * AffineTransform::scaling(scaleX_, scaleY_);
        if (anchor.x != 0 || anchor.y != 0)
            t = t * AffineTransform::translation(-anchor.x, -anchor.y);
        transform_ = t;
        transformDirty_ = false;
    }
    return transform_;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Each ancestor is multiplied on the left, so a point passes through the nearest parent first
    // and the root last.
    for (const Node* p = parent_; p; p = p->parent_)
        t = p->nodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    return worldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    return nodeToWorldTransform().apply(nodePoint);
}

Rect Node::boundingBox() const {
    // The result is in the parent's coordinates, so a point to be tested against it must be in
    // that space too.
    return nodeToParentTransform().apply(Rect{0, 0, contentSize_.width, contentSize_.height});
}

// --- Actions ---------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action)
        return nullptr;
    // An action given to a node that is not running starts paused; resume() in onEnter sets it
    // going.
    Director::instance().actionManager().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    Director::instance().actionManager().removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    Director::instance().actionManager().removeAction(action);
}

void Node::stopActionByTag(int tag) {
    Director::instance().actionManager().removeActionByTag(tag, this);
}

Action* Node::actionByTag(int tag) const {
    return Director::instance().actionManager().actionByTag(tag, this);
}

std::size_t Node::numberOfRunningActions() const {
    return Director::instance().actionManager().runningActionCount(this);
}

// --- Timers ----------------------------------------------------------------------------------

void Node::scheduleUpdate() {
    Director::instance().scheduler().scheduleUpdate(this, 0, [this](float dt) { update(dt); });
    // Holds the timer until the node enters, when resume() releases it.
    if (!running_)
        Director::instance().scheduler().pauseTarget(this);
}

void Node::unscheduleUpdate() {
    Director::instance().scheduler().unscheduleUpdate(this);
}

void Node::update(float) {}

void Node::schedule(std::function<void(float)> fn, float interval, const std::string& key) {
    schedule(std::move(fn), interval, kRepeatForever, 0, key);
}

void Node::schedule(std::function<void(float)> fn, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    Scheduler& scheduler = Director::instance().scheduler();
    scheduler.schedule(this, key, std::move(fn), interval, repeat, delay);
    if (!running_)
        scheduler.pauseTarget(this);
}

void Node::scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key) {
    // Zero repeats after the first call means one call in all, made once the delay has passed.
    schedule(std::move(fn), 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    Director::instance().scheduler().unschedule(this, key);
}

void Node::unscheduleAll() {
    Director::instance().scheduler().unscheduleAllForTarget(this);
}

void Node::pause() {
    Director& director = Director::instance();
    // Affects this node only. Children are paused when onExit reaches them, not by a direct call
    // on their parent.
    director.actionManager().pauseTarget(this);
    director.scheduler().pauseTarget(this);
    director.eventDispatcher().pauseEventListenersForTarget(this);
}

void Node::resume() {
    Director& director = Director::instance();
    director.actionManager().resumeTarget(this);
    director.scheduler().resumeTarget(this);
    director.eventDispatcher().resumeEventListenersForTarget(this);
}

// --- Lifecycle -------------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children enter, so a child added by one of their hooks is entered by
    // insertChild at once; being absent from the copy, it is not entered twice.
    running_ = true;
    // Copy: a child's onEnter may add or remove siblings.
    std::vector<RefPtr<Node>> kids(children().begin(), children().end());
    for (auto& child : kids) {
        // Skips a child that an earlier sibling's hook has removed.
        if (child->parent_ == this)
            child->onEnter();
    }
    resume();
}

void Node::onEnterTransitionDidFinish() {
    std::vector<RefPtr<Node>> kids(children().begin(), children().end());
    for (auto& child : kids) {
        if (child->parent_ == this)
            child->onEnterTransitionDidFinish();
    }
}

void Node::onExitTransitionDidStart() {
    std::vector<RefPtr<Node>> kids(children().begin(), children().end());
    for (auto& child : kids) {
        if (child->parent_ == this)
            child->onExitTransitionDidStart();
    }
}

void Node::onExit() {
    pause();
    // Cleared before the children leave, so a node added by one of their exit hooks is not
    // entered.
    running_ = false;
    std::vector<RefPtr<Node>> kids(children().begin(), children().end());
    for (auto& child : kids) {
        if (child->parent_ == this)
            child->onExit();
    }
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAll();
    Director::instance().eventDispatcher().removeEventListenersForTarget(this);
    // The references keep every child alive until the loop ends, even if one child's cleanup
    // releases another.
    std::vector<RefPtr<Node>> kids(children().begin(), children().end());
    for (auto& child : kids)
        child->cleanup();
}

// --- Drawing ---------------------------------------------------------------------------------

void Node::draw(DrawList&, const AffineTransform&, float) {}

void Node::visit(DrawList& list, const AffineTransform& parentWorld, float parentOpacity) {
    // Hiding a node hides its whole subtree, whatever the children's own flags say.
    if (!visible_)
        return;
    AffineTransform world = parentWorld * nodeToParentTransform();
    // Opacity multiplies down the tree: a parent at 0.5 and a node at 128 give 0.5 * 128 / 255,
    // about 0.25.
    float opacity = parentOpacity * (static_cast<float>(opacity_) / 255.0f);
    const auto& kids = children();
    std::size_t i = 0;
    // Children with negative z lie behind the node and the rest in front: with z -1, 0 and 2 the
    // order is -1, the node itself, 0, 2. The list is live and i carries over, so a draw() that
    // changes the children would shift what is visited next.
    for (; i < kids.size() && kids[i]->localZ_ < 0; ++i)
        kids[i]->visit(list, world, opacity);
    draw(list, world, opacity);
    for (; i < kids.size(); ++i)
        kids[i]->visit(list, world, opacity);
}

void Node::walkInDrawOrder(const std::function<void(Node*)>& fn) {
    const auto& kids = children();
    std::size_t i = 0;
    // Copied because fn may change the tree; the references keep the nodes alive for the walk.
    // Unlike visit, this also reaches hidden nodes.
    std::vector<RefPtr<Node>> copy(kids.begin(), kids.end());
    for (; i < copy.size() && copy[i]->localZ_ < 0; ++i)
        copy[i]->walkInDrawOrder(fn);
    fn(this);
    for (; i < copy.size(); ++i)
        copy[i]->walkInDrawOrder(fn);
}

}  // namespace engine
