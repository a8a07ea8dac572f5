#include "win/winevent.h"

#include "control/threadcontrol.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QSet>
#include <QWaitCondition>

namespace {

struct EventObject {
    QMutex mutex;
    QWaitCondition condition;
    bool manualReset = false;
    bool signalled = false;
};

QMutex g_handlesMutex;
QSet<EventObject*> g_handles;

// The event behind handle, or null (error 6) for anything not made by CreateEventA.
EventObject* lookup(HANDLE handle)
{
    QMutexLocker lock(&g_handlesMutex);
    auto* event = static_cast<EventObject*>(handle);
    if (!g_handles.contains(event)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return event;
}

} // namespace

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name)
{
    if (name || control::eventCreationFails()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto* event = new EventObject;
    event->manualReset = manualReset != 0;
    event->signalled = initialState != 0;
    QMutexLocker lock(&g_handlesMutex);
    g_handles.insert(event);
    return event;
}

BOOL SetEvent(HANDLE handle)
{
    EventObject* event = lookup(handle);
    if (!event)
        return 0;
    QMutexLocker lock(&event->mutex);
    event->signalled = true;
    if (event->manualReset)
        event->condition.wakeAll();
    else
        event->condition.wakeOne();
    return 1;
}

BOOL ResetEvent(HANDLE handle)
{
    EventObject* event = lookup(handle);
    if (!event)
        return 0;
    QMutexLocker lock(&event->mutex);
    event->signalled = false;
    return 1;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    EventObject* event = lookup(handle);
    if (!event)
        return WAIT_FAILED;
    QDeadlineTimer deadline = milliseconds == INFINITE ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                       : QDeadlineTimer(static_cast<qint64>(milliseconds));
    QMutexLocker lock(&event->mutex);
    while (!event->signalled) {
        if (!event->condition.wait(&event->mutex, deadline) && !event->signalled)
            return WAIT_TIMEOUT;
    }
    if (!event->manualReset)
        event->signalled = false;
    return WAIT_OBJECT_0;
}

BOOL CloseHandle(HANDLE handle)
{
    auto* event = static_cast<EventObject*>(handle);
    {
        QMutexLocker lock(&g_handlesMutex);
        if (!g_handles.remove(event)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
    }
    delete event;
    return 1;
}
