// The runtime: installed only with every backend in place.
#include <gtest/gtest.h>

#include "platform/runtime.h"
#include "platform/testing/memory_storage.h"

using namespace qv;

// install() names the backends still unset, in the same order each time, and returns that list
// instead of installing; setting two of them takes just those two names out.
TEST(Runtime, RefusesToRunWithoutItsBackends) {
    Runtime r;
    EXPECT_EQ(r.install(), "no backend installed for sounds, http, location, storage, secrets, app, random, trace");
    r.setStorage(std::make_unique<MemoryStorage>());
    r.setSecrets(std::make_unique<MemorySecretStorage>());
    EXPECT_EQ(r.install(), "no backend installed for sounds, http, location, app, random, trace");
    EXPECT_FALSE(Runtime::installed());
}
