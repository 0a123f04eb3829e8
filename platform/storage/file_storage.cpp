// Named stores as INI files.
#include "platform/storage/file_storage.h"

#include <QDir>
#include <QSettings>



namespace qv {

FileStorage::FileStorage(QString folder) : folder_(std::move(folder)) { QDir().mkpath(folder_); }

QString FileStorage::path(const QString& store) const {
    // Store names are ours (constants in the code), never player input.
    return folder_ + "/" + store + ".ini";
}

std::optional<QString> FileStorage::read(const QString& store, const QString& key) {
    QSettings s(path(store), QSettings::IniFormat);
    if (!s.contains(key)) return std::nullopt;
    return s.value(key).toString();
}

void FileStorage::write(const QString& store, const QString& key, const QString& value) {
    QSettings s(path(store), QSettings::IniFormat);
    s.setValue(key, value);
}

bool FileStorage::flush(const QString& store) {
    QSettings s(path(store), QSettings::IniFormat);
    s.sync();
    return s.status() == QSettings::NoError;
}

}  // namespace qv
