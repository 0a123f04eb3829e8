// The app's set-up: a password travels only over https or to this machine.
#include <gtest/gtest.h>

#include <QUrl>

#include "app/app_setup.h"
#include "platform/net/http_client.h"

using namespace qv;

TEST(AppSetup, GameServiceAddressMustBeHttpsUnlessLoopback) {
    const std::pair<const char*, bool> cases[] = {
        {"https://game.quorvel.example", true},
        {"http://127.0.0.1:8642", true},
        {"http://localhost:8642", true},
        {"http://[::1]:8642", true},
        {"http://127.4.5.6", true},
        {"http://game.quorvel.example", false},
        {"http://10.0.0.2", false},
        {"ftp://127.0.0.1", false},
        {"", false},
    };
    for (auto [address, ok] : cases) {
        Settings s;
        s.set("serverBaseAddress", address);
        EXPECT_EQ(quorvel::checkSettings(s).isEmpty(), ok) << address;
        // The empty address is tried only as a setting, where it must be reported.
        if (*address) {
            EXPECT_EQ(isSecureOrLoopback(QUrl(address)), ok) << address;
        }
    }
}
