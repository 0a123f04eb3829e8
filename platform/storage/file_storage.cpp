// Named stores as INI files.
#include "platform/storage/file_storage.h"

#include <QDir>
#include <QSettings>

namespace qv {

// Keeps each named store in its own INI file under one folder, created here if missing. Reads,
// writes and flushes all go through open(), which caches one QSettings per store name.
FileStorage::FileStorage(QString folder) : folder_(std::move(folder)) { QDir().mkpath(folder_); }

FileStorage::~FileStorage() = default;

QSettings& FileStorage::open(const QString& store) {
    auto& s = open_[store];
    // Store names are ours (constants in the code), never player input.
    if (!s) s = std::make_unique<QSettings>(folder_ + "/" + store + ".ini", QSettings::IniFormat);
    return *s;
}

std::optional<QString> FileStorage::read(const QString& store, const QString& key) {
    QSettings& s = open(store);
    // Tells a missing key apart from one stored with an empty value.
    if (!s.contains(key)) return std::nullopt;
    return s.value(key).toString();
}

void FileStorage::write(const QString& store, const QString& key, const QString& value) {
    open(store).setValue(key, value);
}

bool FileStorage::flush(const QString& store) {
    QSettings& s = open(store);
    // sync() returns nothing, so the outcome is read from status() afterwards.
    s.sync();
    return s.status() == QSettings::NoError;
}

}  // namespace qv
