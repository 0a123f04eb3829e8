// Settings: files, arguments, and the rule that a password travels only over https or loopback.
#include <gtest/gtest.h>

#include <QTemporaryFile>
#include <QUrl>

#include "platform/app/settings.h"
#include "platform/net/http_client.h"

using namespace qv;

TEST(Settings, GameServiceAddressMustBeHttpsUnlessLoopback) {
    const std::pair<const char*, bool> cases[] = {
        {"https://game.quorvel.example", true}, {"http://127.0.0.1:8642", true}, {"http://localhost:8642", true},
        {"http://[::1]:8642", true},           {"http://127.4.5.6", true},       {"http://game.quorvel.example", false},
        {"http://10.0.0.2", false},            {"ftp://127.0.0.1", false},       {"", false},
    };
    for (auto [address, ok] : cases) {
        Settings s;
        s.set("serverBaseAddress", address);
        EXPECT_EQ(s.validate().isEmpty(), ok) << address;
        if (*address) {
            EXPECT_EQ(isSecureOrLoopback(QUrl(address)), ok) << address;
        }
    }
}

TEST(Settings, ArgumentsOverrideTheFileAndBadLinesAreNamed) {
    QTemporaryFile f;
    ASSERT_TRUE(f.open());
    f.write("# comment\nserverBaseAddress=https://a.example\nmapServiceKey = k1\n");
    f.flush();
    Settings s;
    EXPECT_EQ(s.loadArguments({"--settings=" + f.fileName(), "--serverBaseAddress=http://127.0.0.1:1"}), "");
    EXPECT_EQ(s.value("serverBaseAddress"), "http://127.0.0.1:1");
    EXPECT_EQ(s.value("mapServiceKey"), "k1");
    EXPECT_FALSE(s.loadArguments({"stray"}).isEmpty());
    QTemporaryFile bad;
    ASSERT_TRUE(bad.open());
    bad.write("no equals sign\n");
    bad.flush();
    EXPECT_TRUE(s.loadFile(bad.fileName()).endsWith(":1: expected key=value"));
}
