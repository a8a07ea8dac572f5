#include "handlers/ugcresource/ugcservice/ugcpath.h"

#include "base/kclock.h"
#include "handlers/ugcresource/ugcservice/ugcutil.h"
#include "plax/plaxdirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QUuid>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A folder under the templates folder, with a trailing separator; creates every missing level.
QString makeTemplatesSubDir(QStringList parts, bool fromDownloadTemplates)
{
    const QString base = fromDownloadTemplates
        ? plax::dirs::downloadTemplates()
        : QDir::fromNativeSeparators(plax::dirs::officeHome() + QDir::separator() + QStringLiteral("templates"));
    const QRegularExpression invalid(QStringLiteral("[*?\\:/<>|]"));
    for (QString& part : parts)
        part.remove(invalid);
    const QString path = base + QDir::separator() + parts.join(QDir::separator());
    if (!QDir(path).exists())
        QDir().mkpath(path);
    return path + QDir::separator();
}

// One folder level from a page value: no separators, no characters a file name may not hold, and
// nothing that names the current or the parent folder (those become empty and are left out).
QString safeFolderLevel(QString part)
{
    part.remove(QRegularExpression(QStringLiteral("[*?:/\\\\<>|\"\\x00-\\x1f]")));
    if (part.count(QLatin1Char('.')) == part.size())
        return QString();
    return part;
}

// The folders a page-named upload file may lie in, as given (not resolved).
QStringList pageUploadRoots()
{
    QVariant listed;
    const bool configured = UGCUtil::readCommonSetting(QStringLiteral("ugcUploadRoots"), listed);
    QStringList roots { UGCPath::getDownloadRootDirPath() };
    if (configured)
        roots += listed.toStringList();
    else
        roots << QDir::tempPath();
    return roots;
}

// Whether the resolved file lies below folder, once folder's own links are resolved too.
bool liesBelow(const QString& file, const QString& folder)
{
    const QString root = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return false;
    return file.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

} // namespace

namespace UGCPath {

QString createNewTempDirPath()
{
    QStringList parts = { QDir::tempPath(), QUuid::createUuid().toString(QUuid::WithoutBraces) };
    parts.removeAll(QString());
    const QString path = parts.join(QDir::separator());
    // The temporary folder is shared: the folder is the user's alone from the start.
    if (!QDir(path).exists()) {
#ifdef Q_OS_UNIX
        ::mkdir(QFile::encodeName(path).constData(), 0700);
#else
        QDir().mkdir(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#endif
    }
    return QDir::toNativeSeparators(path);
}

QString getCloudDirPath(KUgcEnum::KUgcResourceType type)
{
    if (type == KUgcEnum::TEMPLATE)
        return QCoreApplication::translate("KPivraResourceUgcService", "My Template");
    return QStringList { QCoreApplication::translate("KPivraResourceUgcService", "My Resource"),
        QCoreApplication::translate("KPivraResourceUgcService", "Pivra Resource"), UGCUtil::translateResType(type) }
        .join(QLatin1Char('|'));
}

QString getCloudDownloadedFilePath(const QString& folder, const KUgcResourceInfo& info)
{
    // An empty folder would mean the working folder.
    if (folder.isEmpty())
        return QString();
    // Compared as text: the page's suffix is no wildcard pattern.
    const QString ending = QLatin1Char('.') + info.suffix;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Unsorted);
    for (const QFileInfo& file : files) {
        if (file.fileName().endsWith(ending, Qt::CaseInsensitive))
            return file.absoluteFilePath();
    }
    return QString();
}

QString getDownloadRootDirPath()
{
    return QDir::toNativeSeparators(
        QDir::cleanPath(plax::dirs::officeHome() + QStringLiteral("/templates/pivraresourceshop/ugc")));
}

QString getDownloadSavedDirPath(const KUgcResourceInfo& info)
{
    QStringList parts = { makeTemplatesSubDir({ QStringLiteral("pivraresourceshop"), QStringLiteral("ugc") }, false),
        enumKeyLower(KUgcEnum::KUgcResourceType(info.resType)), safeFolderLevel(info.id), safeFolderLevel(info.md5) };
    parts.removeAll(QString());
    const QString path = QDir::toNativeSeparators(QDir::cleanPath(parts.join(QLatin1Char('/'))));
    if (!QDir(path).exists())
        QDir().mkpath(path);
    return path;
}

QString resolvePageUploadFile(const QString& path)
{
    // A relative path would name whatever lies below the process's working folder.
    if (path.isEmpty() || QFileInfo(path).isRelative())
        return QString();
    const QString file = QFileInfo(path).canonicalFilePath();
    if (file.isEmpty())
        return QString();
    // isFile() holds only for regular files: folders, devices, pipes and sockets are refused.
    const QFileInfo target(file);
    if (!target.isFile())
        return QString();
#ifdef Q_OS_UNIX
    if (target.ownerId() != uint(::geteuid()))
        return QString();
#endif
    for (const QString& root : pageUploadRoots()) {
        if (liesBelow(file, root))
            return file;
    }
    return QString();
}

QString getObxDirPath(KUgcEnum::KUgcResourceType type)
{
    return QStringLiteral("%1/%2/%3/%4/%5")
        .arg(QStringLiteral("storage"), QStringLiteral("pivraresource"), QStringLiteral("ugc"), enumKeyLower(type),
            QString::number(KClock::nowMs()));
}

} // namespace UGCPath
