#include "base/legacy/thread/kthreadrunner.h"

#include <QMetaObject>
#include <QThread>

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
    const Qt::HANDLE self = QThread::currentThreadId();
    const auto runningElsewhere = [this, receiver, self]() {
        return std::any_of(m_deliveries.cbegin(), m_deliveries.cend(),
            [receiver, self](const Delivery& d) { return d.receiver == receiver && d.thread != self; });
    };
    while (runningElsewhere())
        m_deliveryEnded.wait(&m_mutex);
}

bool KThreadRunner::isListed(const QObject* receiver) const
{
    return std::any_of(m_receivers.cbegin(), m_receivers.cend(),
        [receiver](const QPointer<QObject>& entry) { return entry && entry.data() == receiver; });
}

void KThreadRunner::notify(const QVariantMap& message)
{
    // Receivers are called outside the lock: a direct receiver that touches the list would
    // otherwise deadlock on the non-recursive mutex. Each delivery is recorded, so that
    // removeReceiver can wait for it.
    QList<QObject*> receivers;
    {
        QMutexLocker lock(&m_mutex);
        for (const QPointer<QObject>& entry : qAsConst(m_receivers)) {
            if (entry)
                receivers.append(entry.data());
        }
    }
    const Qt::HANDLE self = QThread::currentThreadId();
    for (QObject* receiver : qAsConst(receivers)) {
        {
            QMutexLocker lock(&m_mutex);
            if (!isListed(receiver))
                continue;
            m_deliveries.append({ receiver, self });
        }
        const bool sync = receiver->property("threadrunner_sync").toBool();
        QMetaObject::invokeMethod(receiver, "threadRunnerNotify", sync ? Qt::DirectConnection : Qt::QueuedConnection,
            Q_ARG(QVariantMap, message));
        QMutexLocker lock(&m_mutex);
        for (int i = m_deliveries.size() - 1; i >= 0; --i) {
            if (m_deliveries[i].receiver == receiver && m_deliveries[i].thread == self) {
                m_deliveries.removeAt(i);
                break;
            }
        }
        m_deliveryEnded.wakeAll();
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
