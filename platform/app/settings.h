#pragma once
// App settings: read from a settings file (key=value lines) and the command line (--key=value).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>

namespace qv {

class Settings {
public:
    QString value(const QString& key, const QString& fallback = {}) const;
    bool has(const QString& key) const { return values_.count(key) != 0; }
    void set(const QString& key, const QString& value) { values_[key] = value; }

    // Lines "key=value"; blank lines and lines starting with '#' are skipped. Returns an error
    // text naming the line, or an empty string.
    QString loadFile(const QString& path);
    // The same for the text of a file; origin names it in errors.
    QString loadText(const QByteArray& text, const QString& origin);
    // Arguments "--key=value"; "--settings=FILE" loads a file first. Unknown forms are errors.
    QString loadArguments(const QStringList& args);

private:
    std::map<QString, QString> values_;
};

}  // namespace qv
