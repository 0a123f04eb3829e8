#pragma once
// Storage as files on disk.

#include <map>
#include <memory>

#include "platform/storage/storage.h"

class QSettings;

namespace qv {

// Named stores as INI files in the app's data folder. A store stays open from its first use, so
// what flush() reports is whether the values written so far reached the disk.
class FileStorage : public KeyValueStorage {
public:
    explicit FileStorage(QString folder);
    ~FileStorage() override;
    std::optional<QString> read(const QString& store, const QString& key) override;
    void write(const QString& store, const QString& key, const QString& value) override;
    bool flush(const QString& store) override;

private:
    QSettings& open(const QString& store);
    QString folder_;
    std::map<QString, std::unique_ptr<QSettings>> open_;
};

}  // namespace qv
