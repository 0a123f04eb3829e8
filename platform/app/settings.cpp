// Settings from a key=value file and from --key=value arguments.
#include "platform/app/settings.h"

#include <QFile>
#include <QTextStream>

namespace qv {

// Fills one key=value map from files and the command line and answers lookups from it. loadFile()
// passes its bytes to loadText() for parsing, and loadArguments() uses both sources. An empty
// result means success; after an error, values stored before it stay.
QString Settings::value(const QString& key, const QString& fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

QString Settings::loadFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "settings file " + path + " cannot be read";
    return loadText(f.readAll(), path);
}

QString Settings::loadText(const QByteArray& text, const QString& origin) {
    QTextStream in(text);
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // Blank and comment lines count too, so the number in an error matches the file.
        ++lineNo;
        if (line.isEmpty() || line.startsWith('#')) continue;
        const int eq = line.indexOf('=');
        if (eq <= 0) return origin + ":" + QString::number(lineNo) + ": expected key=value";
        values_[line.left(eq).trimmed()] = line.mid(eq + 1).trimmed();
    }
    return {};
}

QString Settings::loadArguments(const QStringList& args) {
    // All files load before any single key, so "--a=1 --settings=f" still ends with a at 1.
    for (const QString& a : args) {
        if (a.startsWith("--settings=")) {
            if (QString e = loadFile(a.mid(11)); !e.isEmpty()) return e;
        }
    }
    for (const QString& a : args) {
        if (a.startsWith("--settings=")) continue;
        if (!a.startsWith("--") || a.indexOf('=') < 3) return "unknown argument " + a + " (use --key=value)";
        const int eq = a.indexOf('=');
        values_[a.mid(2, eq - 2)] = a.mid(eq + 1);
    }
    return {};
}

}  // namespace qv
