/*
 * Lists candidate folders from the most specific locale to "default" and keeps those that hold the
 * file.
 */
#include "plax/plaxi18n.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace plax {
namespace i18n {

QStringList getFilePaths(const QString& folder, const QString& relativePath, const QString& locale)
{
    QStringList paths;
    if (folder.isEmpty() || relativePath.isEmpty())
        return paths;
    const QString name = locale.isEmpty() ? QLocale().name() : locale;
    QStringList candidates { name };
    const QString language = name.section(QLatin1Char('_'), 0, 0);
    // "de_DE" yields "de_DE", "de", "default"; a plain "de" equals its own language and is not
    // added twice.
    if (!language.isEmpty() && language != name)
        candidates.append(language);
    candidates.append(QStringLiteral("default"));
    const QDir base(folder);
    for (const QString& candidate : candidates) {
        const QString path = QDir::cleanPath(base.absoluteFilePath(candidate + QLatin1Char('/') + relativePath));
        // The duplicate check matters when the locale itself is "default".
        if (QFileInfo(path).isFile() && !paths.contains(path))
            paths.append(path);
    }
    return paths;
}

} // namespace i18n
} // namespace plax
