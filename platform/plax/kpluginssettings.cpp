/*
 * Passes each call through to one QSettings object bound to the INI file of the chosen scope. The
 * open group is state of that object: between beginGroup and endGroup, keys are read, written and
 * listed relative to it, so the two calls must be paired.
 */
#include "plax/kpluginssettings.h"

#include "plax/plaxdirs.h"

#include <QSettings>

namespace plax {

KPluginsSettings::KPluginsSettings(Scope scope)
    : m_settings(new QSettings(filePath(scope), QSettings::IniFormat))
{
}

// Defined here because the header only declares QSettings, and the scoped pointer needs the full
// type to delete it.
KPluginsSettings::~KPluginsSettings() = default;

QString KPluginsSettings::filePath(Scope scope)
{
    return dirs::root()
        + (scope == UserScope ? QStringLiteral("/settings/plugins-user.ini")
                              : QStringLiteral("/settings/plugins-system.ini"));
}

void KPluginsSettings::beginGroup(const QString& group)
{
    m_settings->beginGroup(group);
}

void KPluginsSettings::endGroup()
{
    m_settings->endGroup();
}

QString KPluginsSettings::group() const
{
    return m_settings->group();
}

QVariant KPluginsSettings::value(const QString& key, const QVariant& defaultValue) const
{
    return m_settings->value(key, defaultValue);
}

void KPluginsSettings::setValue(const QString& key, const QVariant& value)
{
    m_settings->setValue(key, value);
}

bool KPluginsSettings::contains(const QString& key) const
{
    return m_settings->contains(key);
}

void KPluginsSettings::remove(const QString& key)
{
    m_settings->remove(key);
}

QStringList KPluginsSettings::childKeys() const
{
    return m_settings->childKeys();
}

void KPluginsSettings::sync()
{
    // Writes pending changes out now and picks up those other processes made to the file.
    m_settings->sync();
}

} // namespace plax
