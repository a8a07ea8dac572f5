/*
 * Stores per-group configurations, the record of watch requests and the font-licence dialog's
 * behaviour behind one mutex. Setters and recorders change the struct and getters copy out of it.
 * Two functions run foreign code, the change notifier and the dialog script; both copy the
 * function under the lock and call it after releasing it.
 */
#include "control/coreliteconfigcontrol.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace control {
namespace {

struct ConfigState {
    QMutex mutex;
    bool ready = true;
    QHash<int, QJsonObject> configs;
    QList<int> watches;
    std::function<void(int, qint64)> notifier;
    QList<FontLicenseDialogCall> dialogCalls;
    bool dialogAvailable = true;
    std::function<int()> dialogScript;
};

ConfigState& state()
{
    static ConfigState s;
    return s;
}

} // namespace

void setFpcCombConfigReady(bool ready)
{
    QMutexLocker lock(&state().mutex);
    state().ready = ready;
}

bool fpcCombConfigReady()
{
    QMutexLocker lock(&state().mutex);
    return state().ready;
}

void setFpcCombConfig(int groupId, const QJsonObject& config)
{
    QMutexLocker lock(&state().mutex);
    state().configs.insert(groupId, config);
}

QJsonObject fpcCombConfig(int groupId)
{
    QMutexLocker lock(&state().mutex);
    return state().configs.value(groupId);
}

QList<int> fpcWatchRequests()
{
    QMutexLocker lock(&state().mutex);
    return state().watches;
}

void recordFpcWatchRequest(int groupId)
{
    QMutexLocker lock(&state().mutex);
    state().watches.append(groupId);
}

// Passes the change on to the installed notifier and does nothing when there is none. It does not
// touch the stored configuration, so a test that wants watchers to read new values calls
// setFpcCombConfig() first.
void notifyFpcCombConfigChange(int groupId, qint64 value)
{
    std::function<void(int, qint64)> notifier;
    {
        QMutexLocker lock(&state().mutex);
        notifier = state().notifier;
    }
    if (notifier)
        notifier(groupId, value);
}

void installFpcChangeNotifier(std::function<void(int, qint64)> notifier)
{
    QMutexLocker lock(&state().mutex);
    state().notifier = std::move(notifier);
}

QList<FontLicenseDialogCall> fontLicenseDialogCalls()
{
    QMutexLocker lock(&state().mutex);
    return state().dialogCalls;
}

void recordFontLicenseDialogCall(const FontLicenseDialogCall& call)
{
    QMutexLocker lock(&state().mutex);
    // The call holds the parent as a plain pointer, which does not keep that object alive.
    state().dialogCalls.append(call);
}

void setFontLicenseDialogAvailable(bool available)
{
    QMutexLocker lock(&state().mutex);
    state().dialogAvailable = available;
}

bool fontLicenseDialogAvailable()
{
    QMutexLocker lock(&state().mutex);
    return state().dialogAvailable;
}

void setFontLicenseDialogScript(std::function<int()> script)
{
    QMutexLocker lock(&state().mutex);
    state().dialogScript = std::move(script);
}

int runFontLicenseDialogScript()
{
    // The copy lets the script run unlocked, so it may call these functions itself, even to
    // replace the script being run.
    std::function<int()> script;
    {
        QMutexLocker lock(&state().mutex);
        script = state().dialogScript;
    }
    return script ? script() : 1;
}

// Puts back the starting values but leaves the change notifier installed, so
// notifyFpcCombConfigChange() still reaches it afterwards.
void clearCoreLiteConfig()
{
    QMutexLocker lock(&state().mutex);
    state().ready = true;
    state().configs.clear();
    state().watches.clear();
    state().dialogCalls.clear();
    state().dialogAvailable = true;
    state().dialogScript = nullptr;
}

} // namespace control
