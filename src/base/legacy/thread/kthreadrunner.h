#pragma once

#include "qlolite/kthreadtaskposter.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWaitCondition>

namespace pivra {
namespace base {

// Runs tasks on a thread of one kind. Runners are made by KThreadRunnerRegistry; posting and the
// receiver list are thread-safe. A receiver is a QObject with an invokable
// threadRunnerNotify(QVariantMap); with its property "threadrunner_sync" true it is called on the
// notifying thread, else queued to its own thread. The runner does not own receivers.
class KThreadRunner : public QObject {
public:
    enum Type {
        Default = 0,
        UI = 1,
        Message = 2,
        NewThread = 3,
    };

    explicit KThreadRunner(int type);
    ~KThreadRunner() override;

    virtual bool init();
    virtual QString typeName() const;
    // Null canceller: the task was dropped and never runs.
    virtual KThreadTaskCancellerPtr postTask(const KThreadTaskFunction& task, const KThreadTaskLocation& location) = 0;
    virtual KThreadTaskCancellerPtr postDelayTask(
        const KThreadTaskFunction& task, int delayMs, const KThreadTaskLocation& location)
        = 0;
    // Adding a receiver twice keeps one entry.
    virtual void addReceiver(QObject* receiver);
    // Returns once no delivery to receiver is running on another thread, so a receiver may call
    // this from its destructor; from inside its own delivery it returns at once.
    virtual void removeReceiver(QObject* receiver);

    // Hands message to every live receiver, in the order they were added; a receiver removed
    // meanwhile gets nothing more. Receivers may add, remove or notify from inside
    // threadRunnerNotify.
    void notify(const QVariantMap& message);

    int type() const;
    // "default", "ui", "message", "new_thread"; empty for any other number.
    static QString typeNameOf(int type);

protected:
    // Guards the receiver list (and what subclasses say).
    mutable QMutex m_mutex;

private:
    struct Delivery {
        QObject* receiver;
        Qt::HANDLE thread;
    };

    bool isListed(const QObject* receiver) const;

    int m_type;
    QList<QPointer<QObject>> m_receivers;
    // Deliveries under way, guarded by m_mutex; m_deliveryEnded is signalled when one ends.
    QList<Delivery> m_deliveries;
    QWaitCondition m_deliveryEnded;
};

} // namespace base
} // namespace pivra
