#include "qlolite/kdesktopshortcut.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

namespace {

QString shortcutPathOf(const QString& name)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation))
        .absoluteFilePath(name + KDesktopShortcut::fileSuffix());
}

// Entry values are single lines: line breaks would start new keys.
QString oneLine(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

} // namespace
// One quoted argument of an Exec line: the launcher gets the text as one argument, with no field
// codes expanded.
QString execArgument(const QString& text)
{
    QString quoted;
    for (const QChar c : oneLine(text)) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    // The entry file's own string escaping comes on top of the Exec quoting.
    QString line = QLatin1Char('"') + quoted + QLatin1Char('"');
    return line.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

QString KDesktopShortcut::fileSuffix()
{
    return QStringLiteral(".desktop");
}

bool KDesktopShortcut::createDesktopShortCut(const QString& target, const QString& arguments, const QString& workingDir,
    const QString& iconPath, const QString& description, const QString& shortcutPath, int iconIndex, QString& error)
{
    QDir().mkpath(QFileInfo(shortcutPath).absolutePath());
    QSaveFile file(shortcutPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = QStringLiteral("cannot write %1").arg(shortcutPath);
        return false;
    }
    QString text;
    text += QStringLiteral("[Desktop Entry]\nType=Application\n");
    text += QStringLiteral("Name=%1\n").arg(oneLine(QFileInfo(shortcutPath).completeBaseName()));
    text += QStringLiteral("Comment=%1\n").arg(oneLine(description));
    text += QStringLiteral("X-Pivra-Target=%1\n").arg(oneLine(target));
    text += QStringLiteral("X-Pivra-Arguments=%1\n").arg(oneLine(arguments));
    text += QStringLiteral("Exec=%1 %2\n").arg(execArgument(target), execArgument(arguments));
    text += QStringLiteral("Path=%1\n").arg(oneLine(workingDir));
    text += QStringLiteral("Icon=%1\n").arg(oneLine(iconPath));
    text += QStringLiteral("X-Pivra-IconIndex=%1\n").arg(iconIndex);
    file.write(text.toUtf8());
    if (!file.commit()) {
        error = QStringLiteral("cannot write %1").arg(shortcutPath);
        return false;
    }
    return true;
}

bool KDesktopShortcut::deleteDesktopShortcut(const QString& name)
{
    const QString path = shortcutPathOf(name);
    return QFileInfo::exists(path) && QFile::remove(path);
}

bool KDesktopShortcut::resolveDesktopShortcut(
    const QString& name, QString& target, QString& arguments, QString& iconPath, int& iconIndex, QString& error)
{
    const QString path = shortcutPathOf(name);
    if (!QFileInfo::exists(path)) {
        error = QStringLiteral("%1 not exists").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    QMap<QString, QString> entries;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            entries.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    target = entries.value(QStringLiteral("X-Pivra-Target"));
    arguments = entries.value(QStringLiteral("X-Pivra-Arguments"));
    iconPath = entries.value(QStringLiteral("Icon"));
    iconIndex = entries.value(QStringLiteral("X-Pivra-IconIndex")).toInt();
    return true;
}
