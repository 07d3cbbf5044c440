// Reference counting for engine objects.
//
// Every node, action and texture derives from Ref. An object starts with one reference owned by
// whoever created it; `autorelease()` hands that reference to the pool, which the director drains
// once a frame, so a freshly created object lives until the end of the frame unless something
// (usually the node tree) retains it.
#pragma once

#include <cstddef>
#include <utility>

namespace engine {

class Ref;

namespace detail {
// Shared between an object and its weak references; outlives the object while weak refs remain.
struct WeakControl {
    Ref* object = nullptr;
    std::size_t weakRefs = 0;
};
// Out of line on purpose: the block may be freed here, and keeping that out of inlined callers
// spares the optimiser's use-after-free analysis a path it cannot follow.
void addWeakReference(WeakControl* control);
// Frees the block when it was the last weak reference and the object is gone.
void dropWeakReference(WeakControl* control);
}  // namespace detail

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    // Adds one reference.
    void retain();
    // Drops one reference; the object is deleted when none remain.
    void release();
    // Moves the creator's reference into the autorelease pool, drained at the end of the frame.
    Ref* autorelease();
    std::size_t refCount() const { return refs_; }

    // The control block weak references share; created on first use.
    detail::WeakControl* weakControl();

protected:
    Ref() = default;

private:
    std::size_t refs_ = 1;
    detail::WeakControl* weak_ = nullptr;
};

// Creates an autoreleased T. The object is alive until the pool drains unless retained.
template <class T, class... Args>
T* makeAutoreleased(Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    object->autorelease();
    return object;
}

// An owning pointer: retains what it holds and releases it when reset or destroyed.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {  // NOLINT: implicit by design, like a raw pointer
        if (p_)
            p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~RefPtr() {
        if (p_)
            p_->release();
    }
    RefPtr& operator=(const RefPtr& o) {
        reset(o.p_);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    // Retains the new pointer before releasing the old one, so resetting to itself is safe.
    void reset(T* p = nullptr) {
        T* old = p_;
        p_ = p;
        if (p_)
            p_->retain();
        if (old)
            old->release();
    }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.p_ == b.p_; }

private:
    T* p_ = nullptr;
};

template <class T>
inline void swap(RefPtr<T>& a, RefPtr<T>& b) noexcept {
    a.swap(b);
}

}  // namespace engine
