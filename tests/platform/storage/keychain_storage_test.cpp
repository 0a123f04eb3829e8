// The password's protected storage through the platform keychain (needs a D-Bus session with a
// secrets service, which tools/test.sh starts; elsewhere the jobs fail cleanly and this skips).
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QUuid>

#include "platform/storage/keychain_storage.h"
#include "platform/testing/test_runtime.h"

using namespace qv;

TEST(KeychainStorage, KeepsAndReadsBackASecretOrFailsCleanly) {
    TestRuntime t;
    KeychainStorage keychain("Quorvel tests");
    const QString key = "password-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::optional<bool> written;
    keychain.writeSecret(key, "s3cret+/=", [&](bool ok) { written = ok; });
    QElapsedTimer clock;
    clock.start();
    while (!written && clock.elapsed() < 10000) t.pumpEvents(20);
    ASSERT_TRUE(written.has_value()) << "the keychain job never finished";
    if (!*written) GTEST_SKIP() << "no secrets service in this session";
    std::optional<std::optional<QString>> read;
    keychain.readSecret(key, [&](std::optional<QString> v) { read = v; });
    clock.restart();
    while (!read && clock.elapsed() < 10000) t.pumpEvents(20);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->value_or(""), "s3cret+/=");
    // An unknown key reads as nothing.
    std::optional<std::optional<QString>> missing;
    keychain.readSecret(key + "-none", [&](std::optional<QString> v) { missing = v; });
    clock.restart();
    while (!missing && clock.elapsed() < 10000) t.pumpEvents(20);
    ASSERT_TRUE(missing.has_value());
    EXPECT_FALSE(missing->has_value());
}
