/*
 * Builds the suite's paths by appending fixed names to root(), which reads the environment at each
 * call. Most folder getters pass their result through ensured(), so asking for a folder also
 * creates it. Library and plug-in paths are only composed as text, and the remaining answers come
 * from control or the dynamic loader.
 */
#include "plax/plaxdirs.h"

#include "control/plaxcontrol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <sys/stat.h>

namespace plax {
namespace {

// One stat when the folder is there, the usual case; made again when something removed it.
QString ensured(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    struct stat info { };
    // A plain file at this path also leads to mkpath, which then fails; that result is not
    // checked, so the path is returned whether or not a folder exists.
    if (::stat(QFile::encodeName(clean).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        QDir().mkpath(clean);
    return clean;
}

} // namespace

namespace dirs {

QString root()
{
    const QByteArray env = qgetenv("PIVRA_ROOT");
    if (!env.isEmpty())
        return ensured(QString::fromLocal8Bit(env));
    return ensured(QDir::tempPath() + QStringLiteral("/pivra-root"));
}

QString officeData(bool roaming)
{
    return ensured(root() + (roaming ? QStringLiteral("/officedata-roaming") : QStringLiteral("/officedata")));
}

QString officeHome()
{
    return ensured(root() + QStringLiteral("/officehome"));
}

QString frameworks(const QString& sub)
{
    const QString base = ensured(root() + QStringLiteral("/frameworks"));
    // Only the base folder is created; a path with sub is just cleaned text and may not exist.
    return sub.isEmpty() ? base : QDir::cleanPath(base + QLatin1Char('/') + sub);
}

QString compactLaunchExePath()
{
    return root() + QStringLiteral("/bin/vymlauncher");
}

QString downloadTemplates()
{
    return ensured(root() + QStringLiteral("/downloads/templates"));
}

QString morvaneHome()
{
    return ensured(root() + QStringLiteral("/morvane"));
}

QString getModuleName(const void* addressInModule)
{
    Dl_info info {};
    // Fails when the address lies in no loaded object, and the name is then empty.
    if (!dladdr(addressInModule, &info) || !info.dli_fname)
        return QString();
    QString name = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName();
    if (name.startsWith(QLatin1String("lib")))
        name.remove(0, 3);
    // Cuts at the first dot, so a versioned name works too: "libpivra.so.1" loses "lib", then
    // everything from ".so" on, leaving "pivra".
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

bool isDownloadBlockedPath(const QString& path)
{
    return control::isBlockedDownloadPath(path);
}

} // namespace dirs

QString getLibFileName(const QString& moduleName)
{
    return QStringLiteral("lib%1.so").arg(moduleName);
}

QString appName()
{
    return control::plaxValues().appName;
}

namespace pluginconfig {

QString getPluginPath(const QString& moduleName, const QString& sub)
{
    QString path = dirs::root() + QStringLiteral("/plugins/") + moduleName;
    if (!sub.isEmpty())
        path += QLatin1Char('/') + sub;
    return QDir::cleanPath(path);
}

} // namespace pluginconfig
} // namespace plax
