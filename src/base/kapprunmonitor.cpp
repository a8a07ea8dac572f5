/*
 * Builds the telemetry records for app launches and posts them through KDcInfoC. Both report
 * functions first consult the cached switch and drop steps that lack an app id, an operation or a
 * result. A session report reads the previous step from the caller's map, posts, then writes the
 * current step back, so successive calls with the same map form a chain. A report outside a
 * session keeps nothing between calls. The status texts matter beyond display, since a session
 * report derives its success flag from how the result text begins.
 */
#include "base/kapprunmonitor.h"

#include "base/kclock.h"
#include "base/kprocessstate.h"
#include "plax/kpluginssettings.h"
#include "qlolite/kdcinfoc.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QUuid>

namespace {

const QString kEvent = QStringLiteral("vas_apprun_monitor");

// The map is built on the first call and shared by reference afterwards. Codes 0 to 49 have texts
// starting with "failed", codes 1000 to 1009 texts starting with "success"; keep those prefixes on
// new entries, because reportAppRunSession tests the first six characters of a result.
const QMap<int, QString>& statusTable()
{
    static const QMap<int, QString> table = {
        { 0, QStringLiteral("failed, app object is null") },
        { 1, QStringLiteral("failed, app runner is null") },
        { 2, QStringLiteral("failed, app manager is null") },
        { 3, QStringLiteral("failed, app center app runner is null") },
        { 4, QStringLiteral("failed, app center module is null") },
        { 5, QStringLiteral("failed, appId is empty") },
        { 6, QStringLiteral("failed, params is valid") },
        { 7, QStringLiteral("failed, load cef failed or user cancel the operation") },
        { 8, QStringLiteral("failed, cannot use app store") },
        { 9, QStringLiteral("failed, have no pending task") },
        { 10, QStringLiteral("failed, there are pending tasks") },
        { 11, QStringLiteral("failed, callchain runner is null") },
        { 12, QStringLiteral("failed, need login") },
        { 13, QStringLiteral("failed, launcher was not found") },
        { 14, QStringLiteral("failed, authenticate fail") },
        { 15, QStringLiteral("failed, entry object is null") },
        { 16, QStringLiteral("failed, pre-running environment check failed") },
        { 17, QStringLiteral("failed, task is null") },
        { 18, QStringLiteral("failed, plugin manager is null") },
        { 19, QStringLiteral("failed, load app object failed") },
        { 20, QStringLiteral("failed, cancel load app object") },
        { 21, QStringLiteral("failed, app object is loading") },
        { 22, QStringLiteral("failed, load plugin failed") },
        { 23, QStringLiteral("failed, app store main window is null") },
        { 24, QStringLiteral("failed, app store proxy is null") },
        { 25, QStringLiteral("failed, target command is null") },
        { 26, QStringLiteral("failed, main window is null") },
        { 27, QStringLiteral("failed, launch mode is silent") },
        { 28, QStringLiteral("failed, app center delegate is null") },
        { 29, QStringLiteral("failed, pivra core implement is null") },
        { 30, QStringLiteral("failed, command object is null") },
        { 31, QStringLiteral("failed, child process or client is null") },
        { 32, QStringLiteral("failed, pivra core manager is null") },
        { 33, QStringLiteral("failed, app load window is null") },
        { 34, QStringLiteral("failed, file is null") },
        { 35, QStringLiteral("failed, search app handler is null") },
        { 36, QStringLiteral("failed, framework dll is null") },
        { 37, QStringLiteral("failed, load open app manager dll failed") },
        { 38, QStringLiteral("failed, app entry object is null") },
        { 39, QStringLiteral("failed, start process failed") },
        { 40, QStringLiteral("failed, invoke method failed") },
        { 41, QStringLiteral("failed, launch app failed") },
        { 42, QStringLiteral("failed, no exe") },
        { 43, QStringLiteral("failed, plugin path is invalid") },
        { 44, QStringLiteral("failed, launch widget is null") },
        { 45, QStringLiteral("failed, host window is null") },
        { 46, QStringLiteral("failed, content area is null") },
        { 47, QStringLiteral("failed, launch end") },
        { 48, QStringLiteral("failed, launch app timeout") },
        { 49, QStringLiteral("failed, no clientWidget") },
        { 1000, QStringLiteral("success, start load app object") },
        { 1001, QStringLiteral("success, start run app object") },
        { 1002, QStringLiteral("success, app runner start run app") },
        { 1003, QStringLiteral("success, load app object success") },
        { 1004, QStringLiteral("success, launch end") },
        { 1005, QStringLiteral("success, is ai preview mode") },
        { 1006, QStringLiteral("success, start function operation") },
        { 1007, QStringLiteral("success, function operation end") },
        { 1008, QStringLiteral("success, start prepare") },
        { 1009, QStringLiteral("success, prepare end") },
    };
    return table;
}

// Without a KDcInfoC instance the event is dropped silently; nothing is queued for later.
void post(const QMap<QString, QString>& params)
{
    if (KDcInfoC* poster = KDcInfoC::instance())
        poster->postGeneralEvent(kEvent, params, 0, 0, 1);
}

} // namespace

// A stored true wins at once. A stored false and a missing setting look alike here, so both fall
// through to the device id: an id ending in "a4" gives true, one ending in "4a" gives false, and
// an empty id gives false. The static mutex lets one thread at a time through the whole read.
bool readNeedReportSetting()
{
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    plax::KPluginsSettings settings;
    settings.beginGroup(QStringLiteral("kappmgr"));
    const bool stored = settings.value(QStringLiteral("isNeedReport"), false).toBool();
    settings.endGroup();
    if (stored)
        return true;
    const QString uuid = KDcInfoCDetail::getUuid();
    return !uuid.isEmpty() && uuid.endsWith(QLatin1Char('4'));
}

// Since the value is kept for the process, a change to the stored setting takes effect only after
// a restart; call readNeedReportSetting to see the current one.
bool isNeedReportCached()
{
    static KProcessCached<bool> needReport(readNeedReportSetting);
    return needReport.get();
}

// Code 12 gives "failed, need login". A code in neither range, such as 50, gives the bare
// "failed", which still counts as a failure when it is passed on as a session result.
QString appRunStatusText(int code)
{
    return statusTable().value(code, QStringLiteral("failed"));
}

// The map is both input and output, so a caller must pass the same one for every step of a launch.
// A fresh map starts a new session with a new id, an empty last operation and a time consumption
// of "0".
void reportAppRunSession(
    QVariantMap& session, const QString& appId, const QString& operation, const QString& result, const QString& source)
{
    // Leaving here or at the id check below keeps the session untouched, so a skipped step neither
    // becomes the last operation nor restarts the timing.
    if (!isNeedReportCached() || operation.isEmpty() || result.isEmpty())
        return;
    // The argument takes precedence over the stored "app_id". It is not written back, so a caller
    // that passes an id once and then leaves it empty must have put "app_id" in the map itself.
    const QString id = appId.isEmpty() ? session.value(QStringLiteral("app_id")).toString() : appId;
    if (id.isEmpty())
        return;
    // Created at the first step that gets this far and reused afterwards; this id is what ties the
    // steps of one launch together.
    if (!session.contains(QStringLiteral("sessionid")))
        session.insert(QStringLiteral("sessionid"), QUuid::createUuid().toString());
    // Read once, so the time reported for this step is exactly the starting point from which the
    // next step is measured.
    const qint64 now = KClock::nowMs();
    // Time since the previous reported step, not since the start of the session. With steps at
    // 5000, 5200 and 5900 ms the reports carry "0", "200" and "700".
    const bool hasTimestamp = session.contains(QStringLiteral("timestamp"));
    QMap<QString, QString> params;
    params.insert(QStringLiteral("appid"), id);
    params.insert(QStringLiteral("sessionid"), session.value(QStringLiteral("sessionid")).toString());
    params.insert(QStringLiteral("lastoperation"), session.value(QStringLiteral("lastoperation")).toString());
    params.insert(QStringLiteral("operation"), operation);
    params.insert(QStringLiteral("result"), result);
    params.insert(QStringLiteral("timestamp"), QString::number(now));
    params.insert(QStringLiteral("timeconsumption"),
        hasTimestamp ? QString::number(now - session.value(QStringLiteral("timestamp")).toLongLong())
                     : QStringLiteral("0"));
    params.insert(QStringLiteral("source"), source);
    // Only the exact, case-sensitive prefix "failed" gives "0". "failed, need login" gives "0",
    // while "success, launch end" and any text with another beginning give "1".
    params.insert(QStringLiteral("issuccess"),
        result.left(6) == QLatin1String("failed") ? QStringLiteral("0") : QStringLiteral("1"));
    post(params);
    // Must follow the building of params: written earlier, the report would name the current
    // operation as its own predecessor and measure zero elapsed time.
    session.insert(QStringLiteral("lastoperation"), operation);
    session.insert(QStringLiteral("timestamp"), now);
}

// Each call gets its own random session id, so two such reports cannot be joined by it. The last
// operation, time consumption and success flag are sent as empty strings; here the result text is
// not examined for a "failed" prefix.
void reportAppRunEvent(const QString& appId, const QString& operation, const QString& result, const QString& source)
{
    if (!isNeedReportCached() || appId.isEmpty() || operation.isEmpty() || result.isEmpty())
        return;
    QMap<QString, QString> params;
    params.insert(QStringLiteral("appid"), appId);
    params.insert(QStringLiteral("sessionid"), QUuid::createUuid().toString());
    params.insert(QStringLiteral("lastoperation"), QString());
    params.insert(QStringLiteral("operation"), operation);
    params.insert(QStringLiteral("result"), result);
    params.insert(QStringLiteral("timestamp"), QString::number(KClock::nowMs()));
    params.insert(QStringLiteral("timeconsumption"), QString());
    params.insert(QStringLiteral("issuccess"), QString());
    params.insert(QStringLiteral("source"), source);
    post(params);
}
