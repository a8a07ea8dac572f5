/*
 * Loads a sibling library and resolves one named entry into the caller's cache slot. The path
 * comes from GetModulePath, a failed load goes to telemetry and the log, and the plug-in step runs
 * last. A null slot afterwards is the caller's only sign of failure.
 */
#include "base/kpivralibraryload.h"

#include "base/kmoduleutils.h"
#include "qlolite/kdcinfoc.h"
#include "qlolite/kpluginmanager.h"
#include "qlolite/kxloggerlite.h"
#include "win/winapi.h"

#include <QFileInfo>
#include <QHash>
#include <QLibrary>

namespace pivra {
namespace base {
namespace {

// Tells the caller nothing: a missing manager is silent, an unknown plug-in only leaves a log
// line.
void runPluginStep(const QString& libraryName, const QString& pluginTag)
{
    KPluginManager* manager = KPluginManager::getInstance();
    if (!manager)
        return;
    if (KPlugin* plugin = manager->getPlugin(libraryName))
        plugin->load(0, 1);
    else
        KxLoggerLite::writeInfo(pluginTag, QStringLiteral("no plugin:[%1] configred").arg(libraryName));
}

} // namespace

// The log line is written even when there is no telemetry instance. errorCode is empty for a
// missing file and a system error number for a failed load.
void reportLibraryLoadFailure(
    const QString& libraryName, const QString& errorCode, const QString& description, const QString& loadTag)
{
    if (KDcInfoC* poster = KDcInfoC::instance()) {
        QHash<QString, QString> params;
        params.insert(QStringLiteral("result"), QStringLiteral("fail"));
        params.insert(QStringLiteral("error_code"), errorCode);
        params.insert(QStringLiteral("error_desc"), description);
        params.insert(QStringLiteral("type"), libraryName);
        poster->postGeneralEvent(QStringLiteral("pivracore_load"), params, 0, 0, 1, true);
    }
    KxLoggerLite::writeInfo(loadTag, QStringLiteral("load dll failed %1, %2").arg(errorCode, description));
}

void resolveLibraryEntry(const QString& libraryName, const QString& entryName, EntryFunction* cache,
    const QString& loadTag, const QString& pluginTag)
{
    // A filled slot skips everything, including the plug-in step; a slot left null makes the next
    // call repeat the whole sequence.
    if (!cache || *cache)
        return;
    const QString path = GetModulePath(libraryName);
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        reportLibraryLoadFailure(libraryName, QString(), QStringLiteral("path not exist %1").arg(path), loadTag);
    } else {
        // The loader is a local that does not unload: the library stays for the process's life.
        QLibrary library(path);
        if (!library.load()) {
            reportLibraryLoadFailure(
                libraryName, QString::number(GetLastError()), library.errorString() + path, loadTag);
        } else {
            *cache = reinterpret_cast<EntryFunction>(library.resolve(entryName.toLocal8Bit().constData()));
        }
    }
    // Runs after success and failure alike. The entry isn't resolved again afterwards, so whatever
    // this step changes can help only a later call.
    runPluginStep(libraryName, pluginTag);
}

} // namespace base
} // namespace pivra
