#pragma once
// The library of authored symbols, art and sounds, loaded from the assets folder
// (compiled into the binary as Qt resources under ":/assets").
//
// Symbols are JSON files, one per symbol, under symbols/; art is SVG under art/; sounds are
// WAV under sounds/, named after the library sound ("Beep1Sound.wav").
// The loader validates every file and reports each fault with its file and field.

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

#include "platform/timeline/symbol.h"

class QSvgRenderer;

namespace qv {

class DisplayObject;

class Library {
public:
    // Loads every symbol under dir/symbols, checks the art under dir/art and lists the sounds
    // under dir/sounds. Returns the faults found ("file: field: message"), empty when sound.
    QStringList loadDirectory(const QString& dir);
    // Parses one symbol's JSON; faults are appended to errors.
    static std::shared_ptr<Symbol> parseSymbol(const QByteArray& json, const QString& file, QStringList& errors);

    std::shared_ptr<const Symbol> symbol(const QString& name) const;
    bool hasSymbol(const QString& name) const { return symbols_.count(name) != 0; }
    QStringList symbolNames() const;

    // A MovieClip of the symbol.
    std::shared_ptr<DisplayObject> instantiate(const QString& name) const;

    std::shared_ptr<DisplayObject> makeSvg(const QString& file, QSizeF size) const;
    std::shared_ptr<QSvgRenderer> svg(const QString& file) const;

    bool hasSound(const QString& name) const { return sounds_.count(name) != 0; }
    QString soundPath(const QString& name) const;

private:
    QStringList holdingCycles() const;
    QString dir_;
    std::map<QString, std::shared_ptr<Symbol>> symbols_;
    mutable std::map<QString, std::shared_ptr<QSvgRenderer>> svgs_;
    std::map<QString, QString> sounds_;
};

}  // namespace qv
