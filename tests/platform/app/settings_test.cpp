// Settings: files and arguments.
#include <gtest/gtest.h>

#include <QTemporaryFile>

#include "platform/app/settings.h"

using namespace qv;

// Loads settings from a temporary file and from arguments, then checks which value wins and how a
// stray argument or a malformed line is reported.
TEST(Settings, ArgumentsOverrideTheFileAndBadLinesAreNamed) {
    QTemporaryFile f;
    ASSERT_TRUE(f.open());
    f.write("# comment\nserverBaseAddress=https://a.example\nmapServiceKey = k1\n");
    // The file is read back by name, so buffered text has to be written out first.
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
