// Named stores on disk: what is written and flushed is there for the next start, and a store
// that cannot reach the disk says so.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/storage/file_storage.h"
#include "platform/testing/test_runtime.h"
#include "service/stored_credentials.h"

namespace {

TEST(FileStorage, KeepsFlushedValuesAndReportsAFolderItCannotMake) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        qv::FileStorage store(dir.path() + "/data");
        store.write("logins", "username", "runner@quorvel.test");
        EXPECT_TRUE(store.flush("logins"));
    }
    qv::FileStorage again(dir.path() + "/data");
    EXPECT_EQ(again.read("logins", "username").value_or(""), "runner@quorvel.test");

    // A file where the folder should be: the folder cannot be made.
    QFile blocker(dir.path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qv::FileStorage blocked(dir.path() + "/blocker/data");
    blocked.write("logins", "username", "runner@quorvel.test");
    EXPECT_FALSE(blocked.flush("logins"));
}

TEST(FileStorage, AFailedLoginStoreWriteLeavesATrace) {
    qv::TestRuntime t;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile blocker(dir.path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    t.runtime().setStorage(std::make_unique<qv::FileStorage>(dir.path() + "/blocker/data"));
    quorvel::storeCredentials("runner@quorvel.test", "pw");
    t.advance(10);
    const QStringList& lines = t.traces().lines;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.contains("login store"); }))
        << lines.join("\n").toStdString();
    for (const QString& l : lines)
        EXPECT_FALSE(l.contains("runner@quorvel.test") || l.contains("pw")) << l.toStdString();
}

}  // namespace
