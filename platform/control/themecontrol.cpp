#include "control/themecontrol.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace control {
namespace {

struct ThemeState {
    QMutex mutex;
    double dpiFactor = 1.0;
    QString skinName = QStringLiteral("default");
    QHash<QString, QString> values; // "group/key" -> value
    QHash<QString, QString> iconFiles;
};

ThemeState& state()
{
    static ThemeState s;
    return s;
}

QString valueKey(const QString& group, const QString& key)
{
    return group + QLatin1Char('/') + key;
}

} // namespace

void setDpiFactor(double factor)
{
    QMutexLocker lock(&state().mutex);
    state().dpiFactor = factor;
}

double dpiFactor()
{
    QMutexLocker lock(&state().mutex);
    return state().dpiFactor;
}

void setSkinName(const QString& name)
{
    QMutexLocker lock(&state().mutex);
    state().skinName = name;
}

QString skinName()
{
    QMutexLocker lock(&state().mutex);
    return state().skinName;
}

void setThemeValue(const QString& group, const QString& key, const QString& value)
{
    QMutexLocker lock(&state().mutex);
    state().values.insert(valueKey(group, key), value);
}

void removeThemeValue(const QString& group, const QString& key)
{
    QMutexLocker lock(&state().mutex);
    state().values.remove(valueKey(group, key));
}

bool themeValue(const QString& group, const QString& key, QString* value)
{
    QMutexLocker lock(&state().mutex);
    const auto it = state().values.constFind(valueKey(group, key));
    if (it == state().values.constEnd())
        return false;
    if (value)
        *value = it.value();
    return true;
}

void setThemeIconFile(const QString& name, const QString& path)
{
    QMutexLocker lock(&state().mutex);
    state().iconFiles.insert(name, path);
}

QString themeIconFile(const QString& name)
{
    QMutexLocker lock(&state().mutex);
    return state().iconFiles.value(name);
}

void resetTheme()
{
    QMutexLocker lock(&state().mutex);
    state().dpiFactor = 1.0;
    state().skinName = QStringLiteral("default");
    state().values.clear();
    state().iconFiles.clear();
}

} // namespace control
