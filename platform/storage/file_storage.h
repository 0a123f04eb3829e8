#pragma once
// Storage as files on disk.

#include "platform/storage/storage.h"

namespace qv {

// Named stores as INI files in the app's data folder.
class FileStorage : public KeyValueStorage {
public:
    explicit FileStorage(QString folder);
    std::optional<QString> read(const QString& store, const QString& key) override;
    void write(const QString& store, const QString& key, const QString& value) override;
    bool flush(const QString& store) override;

private:
    QString path(const QString& store) const;
    QString folder_;
};

}  // namespace qv
