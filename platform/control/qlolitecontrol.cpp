#include "control/qlolitecontrol.h"

#include <QMutex>
#include <QMutexLocker>

namespace control {
namespace {

QMutex& utilMutex()
{
    static QMutex m;
    return m;
}

QList<QPair<QString, QVariantMap>>& storedUtilCalls()
{
    static QList<QPair<QString, QVariantMap>> calls;
    return calls;
}

}  // namespace

void recordUtilCall(const QString& method, const QVariantMap& args)
{
    QMutexLocker lock(&utilMutex());
    storedUtilCalls().append({method, args});
}

QList<QPair<QString, QVariantMap>> utilCalls()
{
    QMutexLocker lock(&utilMutex());
    return storedUtilCalls();
}

void clearUtilCalls()
{
    QMutexLocker lock(&utilMutex());
    storedUtilCalls().clear();
}

}  // namespace control
