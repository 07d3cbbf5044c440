// References, the autorelease pool, weak references, and the value type.
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/base/WeakRef.h"

using namespace engine;

namespace {

// Adds one to the caller's counter from its destructor, so a test can count destroyed objects
// without touching them. The int must outlive each object that points to it.
struct Counted : Ref {
    explicit Counted(int* destroyed) : destroyed_(destroyed) {}
    ~Counted() override { ++*destroyed_; }
    int* destroyed_;
};

}  // namespace

TEST(Ref, AutoreleasedObjectLivesUntilThePoolDrainsUnlessRetained) {
    int destroyed = 0;
    auto* kept = makeAutoreleased<Counted>(&destroyed);
    makeAutoreleased<Counted>(&destroyed);
    // The pool holds one reference to each object and this adds a second to kept. Draining gives
    // back the pool's, so only the other object goes and the count is 1.
    kept->retain();
    AutoreleasePool::instance().drain();
    EXPECT_EQ(destroyed, 1);
    kept->release();
    EXPECT_EQ(destroyed, 2);
}

TEST(WeakRef, BecomesEmptyWhenTheObjectGoesAndOutlivesIt) {
    int destroyed = 0;
    auto* object = new Counted(&destroyed);
    WeakRef<Counted> weak(object);
    WeakRef<Counted> copy = weak;
    EXPECT_EQ(weak.get(), object);
    // An object made with new starts with one reference, so this single release destroys it and
    // both weak references turn empty.
    object->release();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_FALSE(copy);
}

TEST(RefPtr, ResetToItselfKeepsTheObject) {
    int destroyed = 0;
    RefPtr<Counted> p(new Counted(&destroyed));
    p->release();  // the RefPtr now holds the only reference
    // With a single reference left, a reset that released before retaining would destroy the
    // object it is about to keep.
    p.reset(p.get());
    EXPECT_EQ(destroyed, 0);
    p.reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(Value, DictionaryKeepsInsertionOrderAndReplacesInPlace) {
    Value v;
    v.dict().set("b", 1);
    v.dict().set("a", "x");
    // Replacing "b" changes its type from integer to real but not its place ahead of "a".
    v.dict().set("b", 2.5);
    std::vector<std::string> keys;
    for (const auto& [key, value] : v.asDict())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(v.asDict().find("b")->asReal(), 2.5);
    EXPECT_EQ(v.asDict().find("missing"), nullptr);
    EXPECT_EQ(Value("text").asInt(), 0);  // other types read as neutral values
    EXPECT_EQ(Value(7).asReal(), 7.0);
}
