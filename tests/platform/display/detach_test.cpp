// Removing a child whose parent holds the last reference, with no runtime to retain it.
#include <gtest/gtest.h>

#include "platform/display/display_object.h"
#include "platform/runtime.h"

namespace {

struct Counted : qv::Sprite {
    explicit Counted(int& n) : destroyed(n) {}
    ~Counted() override { ++destroyed; }
    int& destroyed;
};

}  // namespace

TEST(DisplayDetach, LastReferenceRemovedWithoutARuntimeIsDestroyedCleanly) {
    ASSERT_FALSE(qv::Runtime::installed());
    int destroyed = 0;
    auto parent = std::make_shared<qv::Sprite>();
    for (int i = 0; i < 3; ++i) parent->addChild(std::make_shared<Counted>(destroyed));
    parent->removeChild(parent->childAt(1).get());
    EXPECT_EQ(destroyed, 1);
    parent->removeChildren();  // the sanitizer build catches a write to a freed child here
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(parent->numChildren(), 0);
}
