#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

// The cloud-sync settings of the signed-in user: an INI file under the suite's root
// ("<root>/settings/cloudsafe.ini"). Not thread-safe; one object per use.
class KVymCloudSafeSettings {
public:
    KVymCloudSafeSettings();
    ~KVymCloudSafeSettings();
    KVymCloudSafeSettings(const KVymCloudSafeSettings&) = delete;
    KVymCloudSafeSettings& operator=(const KVymCloudSafeSettings&) = delete;

    // The signed-in user's id, under which the sync values are grouped.
    QString getUserId() const;

    void beginGroup(const QString& group);
    void endGroup();
    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;
    void setValue(const QString& key, const QVariant& value);
    void sync();

    static QString settingsFilePath();

private:
    std::unique_ptr<QSettings> m_settings;
};
