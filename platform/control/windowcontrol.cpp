#include "control/windowcontrol.h"

#include <QMutex>

namespace control {

namespace {
QMutex g_mutex;
QList<unsigned> g_defWindowProc;
QList<unsigned> g_allowed;
} // namespace

QList<unsigned> defWindowProcMessages()
{
    QMutexLocker lock(&g_mutex);
    return g_defWindowProc;
}

void recordDefWindowProc(unsigned message)
{
    QMutexLocker lock(&g_mutex);
    g_defWindowProc.append(message);
}

QList<unsigned> allowedWindowMessages()
{
    QMutexLocker lock(&g_mutex);
    return g_allowed;
}

void recordAllowedWindowMessage(unsigned message)
{
    QMutexLocker lock(&g_mutex);
    g_allowed.append(message);
}

void clearWindowRecords()
{
    QMutexLocker lock(&g_mutex);
    g_defWindowProc.clear();
    g_allowed.clear();
}

} // namespace control
