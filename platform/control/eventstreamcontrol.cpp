/*
 * Records event stream opens and closes in two separate lists, in call order, next to a count of
 * held streams. The lists do not show how opens and closes interleaved; the session id links them.
 * One mutex guards everything, and getters return copies.
 */
#include "control/eventstreamcontrol.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

namespace control {
namespace {

struct State {
    QMutex mutex;
    QList<EventStreamOpen> opens;
    QStringList closes;
    int held = 0;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

void recordEventStreamOpen(const EventStreamOpen& open)
{
    QMutexLocker lock(&state().mutex);
    state().opens.append(open);
}

QList<EventStreamOpen> eventStreamOpens()
{
    QMutexLocker lock(&state().mutex);
    return state().opens;
}

void recordEventStreamClose(const QString& sessionId)
{
    QMutexLocker lock(&state().mutex);
    state().closes.append(sessionId);
}

QStringList eventStreamCloses()
{
    QMutexLocker lock(&state().mutex);
    return state().closes;
}

void setHeldEventStreams(int count)
{
    QMutexLocker lock(&state().mutex);
    state().held = count;
}

int heldEventStreams()
{
    QMutexLocker lock(&state().mutex);
    return state().held;
}

// Empties the two records and leaves the held count as it is, since setHeldEventStreams() supplies
// that number from outside.
void clearEventStreams()
{
    QMutexLocker lock(&state().mutex);
    state().opens.clear();
    state().closes.clear();
}

} // namespace control
