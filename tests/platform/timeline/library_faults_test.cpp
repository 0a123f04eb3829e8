// The loader refuses symbol files that would hang or overflow the game later, naming the file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/timeline/library.h"

namespace qv {
namespace {

// Each test writes symbol and art files into a temporary folder, loads it with a fresh Library and
// checks the faults that loadDirectory returns. SetUp makes two pictures, one ordinary and one 900
// million units wide. symbol() wraps a list of children in JSON and hands it to put(), and
// faultsLike() counts the matching faults afterwards. googletest builds the fixture anew for each
// test, so no test sees the files of another.
class LibraryFaults : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath("symbols"));
        ASSERT_TRUE(QDir(dir.path()).mkpath("art"));
        put("art/dot.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><circle cx="5" cy="5" r="4"/></svg>)");
        put("art/vast.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="900000000" height="900000000"><rect width="900000000" height="900000000"/></svg>)");
    }
    void put(const QString& file, const QByteArray& text) {
        QFile f(dir.path() + "/" + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    void symbol(const QString& name, const QByteArray& children) {
        put("symbols/" + name + ".json", R"({"name":")" + name.toUtf8() + R"(","children":[)" + children + "]}");
    }
    // Faults that name the file and contain the text.
    static int faultsLike(const QStringList& faults, const QString& file, const QString& text) {
        int n = 0;
        for (const QString& f : faults)
            if (f.startsWith(file + ": ") && f.contains(text)) ++n;
        return n;
    }
    QTemporaryDir dir;
};

TEST_F(LibraryFaults, ASymbolHoldingItselfThroughAnotherIsRefused) {
    // The walk from Ring_a meets Ring_b, whose second child leads back to Ring_a, so the fault is
    // put on Ring_b.json, where the ring closes. One ring gives one fault, not one per member, and
    // Holder gives none.
    symbol("Ring_a", R"({"name":"b_mc","symbol":"Ring_b"})");
    symbol("Ring_b", R"({"symbol":"Plain"},{"name":"a_mc","symbol":"Ring_a"})");
    symbol("Plain", R"({"svg":"dot.svg"})");
    symbol("Self", R"({"symbol":"Self"})");
    symbol("Holder", R"({"symbol":"Ring_a"})");  // holds a cycle, is not in one
    Library lib;
    const QStringList faults = lib.loadDirectory(dir.path());
    EXPECT_EQ(faultsLike(faults, "Ring_b.json", "Ring_a -> Ring_b -> Ring_a"), 1) << faults.join("\n").toStdString();
    EXPECT_EQ(faultsLike(faults, "Self.json", "Self -> Self"), 1) << faults.join("\n").toStdString();
    EXPECT_EQ(faults.size(), 2) << faults.join("\n").toStdString();
}

TEST_F(LibraryFaults, AbsurdSizesAndScalesAreRefusedWithTheirField) {
    struct Case {
        QByteArray child;
        QString field;
    };
    // These numbers are finite and valid JSON, so parsing alone does not stop them; the refusal
    // has to come from a limit on each field.
    const Case cases[] = {
        {R"({"name":"a","svg":"dot.svg","w":1e26,"h":10})", "children[0](a).w"},
        {R"({"name":"a","text":{"w":100,"h":1e300,"value":"x"}})", "children[0](a).text.h"},
        {R"({"name":"a","text":{"w":100,"h":20,"size":1e9}})", "children[0](a).text.size"},
        {R"({"name":"a","rect":{"w":-1e26,"h":1}})", "children[0](a).rect.w"},
        {R"({"name":"a","svg":"dot.svg","scale":1e26})", "children[0](a).scale"},
        {R"({"name":"a","svg":"dot.svg","x":1e26})", "children[0](a).x"},
        {R"({"name":"a","svg":"dot.svg","keys":[{"frame":1,"scaleX":1e26}]})", "children[0](a).keys.scaleX"},
        {R"({"name":"a","polygon":{"points":[0,0,1e26,0,0,1]}})", "children[0](a).polygon.points"},
        {R"({"name":"a","svg":"vast.svg"})", "children[0](a).svg"},  // drawn at the art's own size
    };
    for (const Case& c : cases) {
        // Opening for writing truncates, so each case replaces the Big.json of the one before.
        symbol("Big", c.child);
        Library lib;
        const QStringList faults = lib.loadDirectory(dir.path());
        // The colon ends the field name, so a fault on a longer name that starts the same way does
        // not count.
        EXPECT_EQ(faultsLike(faults, "Big.json", c.field + ":"), 1) << c.child.toStdString() << "\n"
                                                                    << faults.join("\n").toStdString();
    }
    // The same art at a size of its own is fine.
    symbol("Big", R"({"name":"a","svg":"vast.svg","w":40,"h":40})");
    // The w and h of 40 replace the picture's own size, so its 900 million units no longer matter.
    Library lib;
    const QStringList faults = lib.loadDirectory(dir.path());
    EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
}

}  // namespace
}  // namespace qv
