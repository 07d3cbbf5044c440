// Weak references: a pointer that becomes empty when its object is destroyed.
//
// Anything that may outlive a screen (bridge selectors, web callbacks, timers on other nodes)
// holds one of these instead of a raw pointer, so a late call finds null instead of freed memory.
#pragma once

#include "engine/base/Ref.h"

namespace engine {

template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* object) {  // NOLINT: implicit, like a raw pointer
        if (object)
            attach(static_cast<Ref*>(object)->weakControl());
    }
    WeakRef(const WeakRef& o) { attach(o.control_); }
    WeakRef& operator=(const WeakRef& o) {
        if (this != &o) {
            detach();
            attach(o.control_);
        }
        return *this;
    }
    ~WeakRef() { detach(); }

    // The object, or null once it has been destroyed.
    T* get() const {
        return control_ && control_->object ? static_cast<T*>(control_->object) : nullptr;
    }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { detach(); }

private:
    void attach(detail::WeakControl* c) {
        control_ = c;
        if (control_)
            detail::addWeakReference(control_);
    }
    void detach() {
        if (!control_)
            return;
        detail::dropWeakReference(control_);
        control_ = nullptr;
    }
    detail::WeakControl* control_ = nullptr;
};

}  // namespace engine
