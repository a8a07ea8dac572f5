#include "base/legacy/thread/kthreadrunner.h"

#include <QMetaObject>

#include <algorithm>

namespace pivra {
namespace base {

KThreadRunner::KThreadRunner(int type)
    : m_type(type)
{
}

KThreadRunner::~KThreadRunner() = default;

bool KThreadRunner::init()
{
    return true;
}

QString KThreadRunner::typeName() const
{
    return typeNameOf(m_type);
}

void KThreadRunner::addReceiver(QObject* receiver)
{
    if (!receiver)
        return;
    QMutexLocker lock(&m_mutex);
    for (const QPointer<QObject>& entry : qAsConst(m_receivers)) {
        if (entry && entry.data() == receiver)
            return;
    }
    m_receivers.append(QPointer<QObject>(receiver));
}

void KThreadRunner::removeReceiver(QObject* receiver)
{
    QMutexLocker lock(&m_mutex);
    m_receivers.erase(std::remove_if(m_receivers.begin(), m_receivers.end(),
                          [receiver](const QPointer<QObject>& entry) { return entry && entry.data() == receiver; }),
        m_receivers.end());
}

void KThreadRunner::notify(const QVariantMap& message)
{
    // Receivers are called outside the lock: a direct receiver that touches the list would
    // otherwise deadlock on the non-recursive mutex.
    QList<QPointer<QObject>> receivers;
    {
        QMutexLocker lock(&m_mutex);
        receivers = m_receivers;
    }
    for (const QPointer<QObject>& entry : qAsConst(receivers)) {
        QObject* receiver = entry.data();
        if (!receiver)
            continue;
        const bool sync = receiver->property("threadrunner_sync").toBool();
        QMetaObject::invokeMethod(receiver, "threadRunnerNotify", sync ? Qt::DirectConnection : Qt::QueuedConnection,
            Q_ARG(QVariantMap, message));
    }
}

int KThreadRunner::type() const
{
    return m_type;
}

QString KThreadRunner::typeNameOf(int type)
{
    switch (type) {
    case Default:
        return QStringLiteral("default");
    case UI:
        return QStringLiteral("ui");
    case Message:
        return QStringLiteral("message");
    case NewThread:
        return QStringLiteral("new_thread");
    default:
        return QString();
    }
}

} // namespace base
} // namespace pivra
