// The event dispatcher: the registry of listeners, the order they are asked in, and the claims
// that tie a touch to the listeners that accepted it.
//
// Every walk runs over a snapshot of (listener, registration serial) pairs and looks each one up
// again just before calling it, so handlers may add and remove listeners freely.
#include "engine/event/EventDispatcher.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/event/EventListener.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

// One registration of a listener; the serial tells a later registration of the same object
// (or a new object at the same address) apart from the one a snapshot saw.
struct Ticket {
    EventListener* listener = nullptr;
    std::uint64_t serial = 0;
};

struct TouchRecord {
    Touch touch;
    std::vector<Ticket> claimers;  // in the order they claimed
};

bool isInRunningScene(const Node* node) {
    Scene* running = Director::instance().runningScene();
    if (!running || !node || !node->isRunning())
        return false;
    const Node* root = node;
    while (root->parent())
        root = root->parent();
    return root == running;
}

}  // namespace

struct EventDispatcher::Impl {
    bool enabled = true;
    std::uint64_t nextSerial = 1;
    // Registered listeners by serial (the order they were added), retained.
    std::map<std::uint64_t, RefPtr<EventListener>> bySerial;
    std::unordered_map<EventListener*, std::uint64_t> serialOf;
    std::map<int, std::shared_ptr<TouchRecord>> touches;

    bool add(EventListener* listener, Node* node, int priority);
    template <class Pred>
    void removeWhere(Pred pred);

    // The listener of `ticket` if that registration still stands.
    EventListener* live(const Ticket& ticket) const;
    // Whether a registered listener may be called now.
    static bool isAskable(const EventListener* listener);
    // Listeners of `type` in the order they are asked.
    std::vector<Ticket> askingOrder(EventListener::Type type) const;

    // Calls `fn(listener)` for each listener of `type` still askable when its turn comes;
    // `fn` returns false to stop the walk.
    template <class Fn>
    void walk(EventListener::Type type, Fn fn);

    void touchBegan(int id, Vec2 point);
    void touchFollowUp(TouchPhase phase, int id, Vec2 point);
    void deliverToClaimers(TouchPhase phase, TouchRecord& record);
};

bool EventDispatcher::Impl::add(EventListener* listener, Node* node, int priority) {
    if (!listener) {
        logLine("addEventListener: the listener is null; nothing was registered");
        return false;
    }
    if (listener->isRegistered()) {
        logLine(
            "addEventListener: this listener is already registered; create a new listener, or "
            "remove it first");
        return false;
    }
    std::uint64_t serial = nextSerial++;
    bySerial.emplace(serial, listener);
    serialOf.emplace(listener, serial);
    listener->setRegistered(true);
    listener->setSceneGraphNode(node);
    listener->setFixedPriority(priority);
    // A node that is not running yet resumes its listeners when it enters.
    listener->setPaused(node && !node->isRunning());
    return true;
}

template <class Pred>
void EventDispatcher::Impl::removeWhere(Pred pred) {
    // Take the doomed listeners out of the registry first, release them afterwards: a released
    // listener may own nodes whose destructors come back here.
    std::vector<RefPtr<EventListener>> doomed;
    for (auto it = bySerial.begin(); it != bySerial.end();) {
        EventListener* listener = it->second.get();
        if (pred(listener)) {
            serialOf.erase(listener);
            listener->setRegistered(false);
            listener->setSceneGraphNode(nullptr);
            doomed.push_back(std::move(it->second));
            it = bySerial.erase(it);
        } else {
            ++it;
        }
    }
    doomed.clear();
}

EventListener* EventDispatcher::Impl::live(const Ticket& ticket) const {
    auto it = bySerial.find(ticket.serial);
    if (it == bySerial.end() || it->second.get() != ticket.listener)
        return nullptr;
    return ticket.listener;
}

bool EventDispatcher::Impl::isAskable(const EventListener* listener) {
    if (!listener->isEnabled() || listener->isPaused())
        return false;
    if (listener->fixedPriority() != 0)
        return true;
    return isInRunningScene(listener->sceneGraphNode());
}

std::vector<Ticket> EventDispatcher::Impl::askingOrder(EventListener::Type type) const {
    std::vector<std::pair<Ticket, int>> before, after;  // fixed ones, with their priority
    std::vector<Ticket> graph;
    for (const auto& [serial, listener] : bySerial) {
        if (listener->type() != type)
            continue;
        Ticket ticket{listener.get(), serial};
        int priority = listener->fixedPriority();
        if (priority < 0)
            before.emplace_back(ticket, priority);
        else if (priority > 0)
            after.emplace_back(ticket, priority);
        else
            graph.push_back(ticket);
    }
    auto byPriority = [](const auto& a, const auto& b) { return a.second < b.second; };
    std::stable_sort(before.begin(), before.end(), byPriority);
    std::stable_sort(after.begin(), after.end(), byPriority);

    std::vector<Ticket> order;
    order.reserve(before.size() + graph.size() + after.size());
    for (const auto& [ticket, priority] : before)
        order.push_back(ticket);

    Scene* running = Director::instance().runningScene();
    if (!graph.empty() && running) {
        // Draw order: tree order, then global z (stable); the last drawn is on top.
        std::vector<Node*> drawn;
        running->walkInDrawOrder([&](Node* node) { drawn.push_back(node); });
        std::stable_sort(drawn.begin(), drawn.end(), [](const Node* a, const Node* b) {
            return a->globalZOrder() < b->globalZOrder();
        });
        std::unordered_map<const Node*, std::size_t> rank;
        rank.reserve(drawn.size());
        for (std::size_t i = 0; i < drawn.size(); ++i)
            rank.emplace(drawn[i], i);
        std::vector<std::pair<Ticket, std::size_t>> ranked;
        for (const Ticket& ticket : graph) {
            auto it = rank.find(ticket.listener->sceneGraphNode());
            if (it != rank.end())
                ranked.emplace_back(ticket, it->second);
        }
        // Top first; listeners of one node in the order they were added.
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        for (const auto& [ticket, r] : ranked)
            order.push_back(ticket);
    }

    for (const auto& [ticket, priority] : after)
        order.push_back(ticket);
    return order;
}

template <class Fn>
void EventDispatcher::Impl::walk(EventListener::Type type, Fn fn) {
    for (const Ticket& ticket : askingOrder(type)) {
        EventListener* listener = live(ticket);
        if (!listener || !isAskable(listener))
            continue;
        // Held for the call: the handler may remove its own listener.
        RefPtr<EventListener> keep(listener);
        if (!fn(listener, ticket))
            return;
    }
}

void EventDispatcher::Impl::touchBegan(int id, Vec2 point) {
    // A finger that goes down again without having been lifted: the old touch is over.
    if (auto it = touches.find(id); it != touches.end())
        touchFollowUp(TouchPhase::Cancelled, id, it->second->touch.location());
    auto record = std::make_shared<TouchRecord>();
    record->touch.set(id, point, true);
    touches[id] = record;
    if (!enabled)
        return;
    walk(EventListener::Type::Touch, [&](EventListener* listener, const Ticket& ticket) {
        auto* touchListener = static_cast<TouchListener*>(listener);
        if (!touchListener->onTouchBegan)
            return true;
        bool claimed = touchListener->onTouchBegan(&record->touch);
        if (!claimed)
            return true;
        record->claimers.push_back(ticket);
        return !touchListener->isSwallowTouches();
    });
}

void EventDispatcher::Impl::touchFollowUp(TouchPhase phase, int id, Vec2 point) {
    auto it = touches.find(id);
    if (it == touches.end())
        return;
    // Held: a handler may start or end other touches.
    std::shared_ptr<TouchRecord> record = it->second;
    record->touch.set(id, point, false);
    bool ends = phase != TouchPhase::Moved;
    if (ends)
        touches.erase(it);
    // While disabled (a fade) nothing is delivered, not even a cancel: the claims of a touch
    // that ends meanwhile lapse without a call.
    if (enabled)
        deliverToClaimers(phase, *record);
}

void EventDispatcher::Impl::deliverToClaimers(TouchPhase phase, TouchRecord& record) {
    std::vector<Ticket> claimers = record.claimers;
    for (const Ticket& ticket : claimers) {
        EventListener* listener = live(ticket);
        if (!listener || !isAskable(listener))
            continue;
        RefPtr<EventListener> keep(listener);
        auto* touchListener = static_cast<TouchListener*>(listener);
        const std::function<void(Touch*)>* handler = nullptr;
        switch (phase) {
            case TouchPhase::Moved:
                handler = &touchListener->onTouchMoved;
                break;
            case TouchPhase::Ended:
                handler = &touchListener->onTouchEnded;
                break;
            case TouchPhase::Cancelled:
                handler = &touchListener->onTouchCancelled;
                break;
            case TouchPhase::Began:
                break;
        }
        if (handler && *handler)
            (*handler)(&record.touch);
    }
}

// --- The public face -------------------------------------------------------------------------

EventDispatcher::EventDispatcher() : impl_(std::make_unique<Impl>()) {}
EventDispatcher::~EventDispatcher() = default;

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!node) {
        logLine(
            "addEventListenerWithSceneGraphPriority: the node is null; pass the node the "
            "listener belongs to, or use a fixed priority");
        return;
    }
    impl_->add(listener, node, 0);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (priority == 0) {
        logLine(
            "addEventListenerWithFixedPriority: priority 0 is kept for scene-graph listeners; "
            "use a negative or positive priority");
        return;
    }
    impl_->add(listener, nullptr, priority);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->isRegistered())
        return;
    impl_->removeWhere([listener](const EventListener* l) { return l == listener; });
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    if (!node || impl_->bySerial.empty())
        return;
    impl_->removeWhere([node](const EventListener* l) { return l->sceneGraphNode() == node; });
}

void EventDispatcher::removeAllEventListeners() {
    impl_->removeWhere([](const EventListener*) { return true; });
}

void EventDispatcher::pauseEventListenersForTarget(Node* node) {
    for (auto& [serial, listener] : impl_->bySerial) {
        if (listener->sceneGraphNode() == node)
            listener->setPaused(true);
    }
}

void EventDispatcher::resumeEventListenersForTarget(Node* node) {
    for (auto& [serial, listener] : impl_->bySerial) {
        if (listener->sceneGraphNode() == node)
            listener->setPaused(false);
    }
}

void EventDispatcher::setEnabled(bool enabled) {
    impl_->enabled = enabled;
}

bool EventDispatcher::isEnabled() const {
    return impl_->enabled;
}

std::size_t EventDispatcher::listenerCount() const {
    return impl_->bySerial.size();
}

void EventDispatcher::dispatchTouch(TouchPhase phase, int id, Vec2 designPoint) {
    if (phase == TouchPhase::Began)
        impl_->touchBegan(id, designPoint);
    else
        impl_->touchFollowUp(phase, id, designPoint);
}

void EventDispatcher::dispatchKey(int keyCode, bool pressed) {
    if (!impl_->enabled)
        return;
    impl_->walk(EventListener::Type::Keyboard, [&](EventListener* listener, const Ticket&) {
        auto* keys = static_cast<KeyboardListener*>(listener);
        auto& handler = pressed ? keys->onKeyPressed : keys->onKeyReleased;
        if (handler)
            handler(keyCode);
        return true;
    });
}

void EventDispatcher::dispatchAcceleration(float x, float y, float z, double timestamp) {
    if (!impl_->enabled)
        return;
    Acceleration acceleration{x, y, z, timestamp};
    impl_->walk(EventListener::Type::Acceleration, [&](EventListener* listener, const Ticket&) {
        auto* accelerometer = static_cast<AccelerationListener*>(listener);
        if (accelerometer->onAcceleration)
            accelerometer->onAcceleration(acceleration);
        return true;
    });
}

}  // namespace engine
