#include "control/kpivracorelitecontrol.h"

#include <QMutex>
#include <QMutexLocker>

#include <functional>

namespace control {
namespace {

struct CoreLiteState {
    QMutex mutex;
    AccountState account;
    QList<QVariantMap> logins;
    QList<QVariantMap> logouts;
    std::function<void()> accountChange;
    QStringList handlers;
    QSet<QString> refused;
    QList<QStringList> themeInits;
    bool themeHelper = true;
    QList<PayDialogCall> payDialogs;
};

CoreLiteState& state()
{
    static CoreLiteState s;
    return s;
}

} // namespace

AccountState accountState()
{
    QMutexLocker lock(&state().mutex);
    return state().account;
}

void setAccountState(const AccountState& account)
{
    QMutexLocker lock(&state().mutex);
    // Storing the account tells nobody. To act out a change, set the new state first and then call
    // emitAccountChange(), so that listeners read the new values.
    state().account = account;
}

QList<QVariantMap> loginCalls()
{
    QMutexLocker lock(&state().mutex);
    return state().logins;
}

QList<QVariantMap> logoutCalls()
{
    QMutexLocker lock(&state().mutex);
    return state().logouts;
}

void recordLogin(const QVariantMap& args)
{
    QMutexLocker lock(&state().mutex);
    // Recording a login leaves the stored account alone; it changes through setAccountState() or a
    // clear.
    state().logins.append(args);
}

void recordLogout(const QVariantMap& args)
{
    QMutexLocker lock(&state().mutex);
    state().logouts.append(args);
}

void emitAccountChange()
{
    // Copied so that it can run without the lock; a listener that calls accountState() would
    // otherwise wait forever on the mutex held by its own thread.
    std::function<void()> emitter;
    {
        QMutexLocker lock(&state().mutex);
        emitter = state().accountChange;
    }
    if (emitter)
        emitter();
}

void installAccountChangeEmitter(std::function<void()> emitter)
{
    QMutexLocker lock(&state().mutex);
    state().accountChange = std::move(emitter);
}

QStringList createdHandlerNames()
{
    QMutexLocker lock(&state().mutex);
    return state().handlers;
}

void recordCreatedHandler(const QString& name)
{
    QMutexLocker lock(&state().mutex);
    state().handlers.append(name);
}

void setRefusedHandlerNames(const QSet<QString>& names)
{
    QMutexLocker lock(&state().mutex);
    // Replaces the whole set rather than adding to it, so an empty set refuses nothing.
    state().refused = names;
}

bool isHandlerRefused(const QString& name)
{
    QMutexLocker lock(&state().mutex);
    return state().refused.contains(name);
}

QList<QStringList> themeStyleInits()
{
    QMutexLocker lock(&state().mutex);
    return state().themeInits;
}

void recordThemeStyleInit(const QString& moduleName, const QString& skinPath)
{
    QMutexLocker lock(&state().mutex);
    // Each entry is a list of two strings, the module name at index 0 and the skin path at index
    // 1.
    state().themeInits.append({ moduleName, skinPath });
}

void setThemeHelperAvailable(bool available)
{
    QMutexLocker lock(&state().mutex);
    state().themeHelper = available;
}

bool themeHelperAvailable()
{
    QMutexLocker lock(&state().mutex);
    return state().themeHelper;
}

QList<PayDialogCall> payDialogCalls()
{
    QMutexLocker lock(&state().mutex);
    return state().payDialogs;
}

void recordPayDialogCall(const PayDialogCall& call)
{
    QMutexLocker lock(&state().mutex);
    state().payDialogs.append(call);
}

// Resets the answers and empties the records, but keeps the account change emitter, so
// emitAccountChange() still works afterwards. Nobody is told that the account went back to its
// default.
void clearKpivracorelite()
{
    QMutexLocker lock(&state().mutex);
    state().account = AccountState();
    state().logins.clear();
    state().logouts.clear();
    state().handlers.clear();
    state().refused.clear();
    state().themeInits.clear();
    state().themeHelper = true;
    state().payDialogs.clear();
}

} // namespace control
