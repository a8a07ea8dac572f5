#pragma once

#include <QScopedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSettings;

namespace plax {

// The plug-in settings store: a persistent INI file under the root, grouped like QSettings.
class KPluginsSettings {
public:
    enum Scope { UserScope, SystemScope };

    explicit KPluginsSettings(Scope scope = UserScope);
    ~KPluginsSettings();
    KPluginsSettings(const KPluginsSettings&) = delete;
    KPluginsSettings& operator=(const KPluginsSettings&) = delete;

    void beginGroup(const QString& group);
    void endGroup();
    QString group() const;
    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;
    void setValue(const QString& key, const QVariant& value);
    bool contains(const QString& key) const;
    void remove(const QString& key);
    QStringList childKeys() const;
    void sync();

    // The file behind a scope.
    static QString filePath(Scope scope = UserScope);

private:
    QScopedPointer<QSettings> m_settings;
};

} // namespace plax
