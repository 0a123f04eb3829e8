#pragma once
// A stage on a virtual clock with the game's own library, for screen and flow tests.

#include <gtest/gtest.h>

#include "app/app_setup.h"
#include "core/global_data.h"
#include "platform/testing/test_runtime.h"

namespace quorvel::test {

class GameFixture : public ::testing::Test {
protected:
    GameFixture() { GlobalData::reset(); }
    ~GameFixture() override {
        t.runtime().shutdown();
        GlobalData::reset();
    }
    qv::TestRuntime t;
};

}  // namespace quorvel::test
