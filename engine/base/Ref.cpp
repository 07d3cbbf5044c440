// Reference counting, weak control blocks and the autorelease pool.
#include "engine/base/Ref.h"

#include <cassert>

#include "engine/base/AutoreleasePool.h"

namespace engine {

// Ends objects when their last reference goes and keeps weak references informed through a shared
// control block. Autoreleased objects wait in one pool, which gives up one reference for each time
// they were added.
Ref::~Ref() {
    if (weak_) {
        weak_->object = nullptr;
        // With weak references left, the block stays so they can read null, and the last one frees
        // it.
        if (weak_->weakRefs == 0)
            delete weak_;
    }
}

void Ref::retain() {
    assert(refs_ > 0 && "retain on a destroyed object");
    ++refs_;
}

void Ref::release() {
    assert(refs_ > 0 && "release on an object with no references left");
    if (--refs_ == 0)
        delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

detail::WeakControl* Ref::weakControl() {
    if (!weak_) {
        weak_ = new detail::WeakControl;
        weak_->object = this;
    }
    return weak_;
}

namespace detail {

void addWeakReference(WeakControl* control) {
    ++control->weakRefs;
}

void dropWeakReference(WeakControl* control) {
    if (--control->weakRefs == 0 && control->object == nullptr)
        delete control;
}

}  // namespace detail

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::add(Ref* object) {
    objects_.push_back(object);
}

void AutoreleasePool::drain() {
    while (!objects_.empty()) {
        std::vector<Ref*> batch;
        // A destructor run below may autorelease more objects; they land in the emptied list and
        // form the next batch.
        batch.swap(objects_);
        for (Ref* object : batch)
            object->release();
    }
}

}  // namespace engine
