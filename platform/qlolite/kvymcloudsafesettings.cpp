#include "qlolite/kvymcloudsafesettings.h"

#include "control/cloudfilecontrol.h"
#include "plax/plaxdirs.h"

#include <QDir>
#include <QSettings>

KVymCloudSafeSettings::KVymCloudSafeSettings()
    : m_settings(new QSettings(settingsFilePath(), QSettings::IniFormat))
{
}

KVymCloudSafeSettings::~KVymCloudSafeSettings() = default;

QString KVymCloudSafeSettings::settingsFilePath()
{
    const QString folder = plax::dirs::root() + QStringLiteral("/settings");
    QDir().mkpath(folder);
    return folder + QStringLiteral("/cloudsafe.ini");
}

QString KVymCloudSafeSettings::getUserId() const
{
    return control::cloudUserId();
}

void KVymCloudSafeSettings::beginGroup(const QString& group)
{
    m_settings->beginGroup(group);
}

void KVymCloudSafeSettings::endGroup()
{
    m_settings->endGroup();
}

QVariant KVymCloudSafeSettings::value(const QString& key, const QVariant& defaultValue) const
{
    return m_settings->value(key, defaultValue);
}

void KVymCloudSafeSettings::setValue(const QString& key, const QVariant& value)
{
    m_settings->setValue(key, value);
}

void KVymCloudSafeSettings::sync()
{
    m_settings->sync();
}
