/*
 * Keeps the settings the cloud-file entries answer from, the names of the entries called, and two
 * queues of callbacks waiting for an answer. A query that is not answered by itself is parked with
 * a keep function; the matching answer function later takes the oldest one and calls it. One mutex
 * guards all of it, and getters return copies.
 */
#include "control/cloudfilecontrol.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

namespace control {
namespace {

struct CloudFileState {
    QMutex mutex;
    CloudStorageState storage;
    QList<CloudStorageCallback> storageQueries;
    WorkspaceForbidState forbid;
    QList<WorkspaceForbidCallback> forbidQueries;
    QString groupId;
    QStringList calls;
    QString userId;
};

CloudFileState& state()
{
    static CloudFileState s;
    return s;
}

} // namespace

void setCloudStorage(const CloudStorageState& storage)
{
    QMutexLocker lock(&state().mutex);
    state().storage = storage;
}

CloudStorageState cloudStorage()
{
    QMutexLocker lock(&state().mutex);
    return state().storage;
}

void keepCloudStorageQuery(CloudStorageCallback callback)
{
    QMutexLocker lock(&state().mutex);
    state().storageQueries.append(std::move(callback));
}

int pendingCloudStorageQueries()
{
    QMutexLocker lock(&state().mutex);
    return state().storageQueries.size();
}

bool answerCloudStorageQuery(const QString& text, qint64 used, qint64 total)
{
    CloudStorageCallback callback;
    {
        QMutexLocker lock(&state().mutex);
        if (state().storageQueries.isEmpty())
            return false;
        // Taken out under the lock, so two threads answering at the same time get different
        // queries, oldest first.
        callback = state().storageQueries.takeFirst();
    }
    // Called with the lock released: the mutex is not recursive, so a callback that parks a new
    // query or reads a setting here would otherwise block forever.
    if (callback)
        callback(text, used, total);
    // True means a query was taken from the queue, even if its callback was empty and nothing was
    // called.
    return true;
}

void setWorkspaceForbid(const WorkspaceForbidState& forbid)
{
    QMutexLocker lock(&state().mutex);
    state().forbid = forbid;
}

WorkspaceForbidState workspaceForbid()
{
    QMutexLocker lock(&state().mutex);
    return state().forbid;
}

void keepWorkspaceForbidQuery(WorkspaceForbidCallback callback)
{
    QMutexLocker lock(&state().mutex);
    state().forbidQueries.append(std::move(callback));
}

int pendingWorkspaceForbidQueries()
{
    QMutexLocker lock(&state().mutex);
    return state().forbidQueries.size();
}

bool answerWorkspaceForbidQuery(bool forbidden)
{
    WorkspaceForbidCallback callback;
    {
        QMutexLocker lock(&state().mutex);
        if (state().forbidQueries.isEmpty())
            return false;
        // Works as for storage queries: with two waiting, the first call answers the older, the
        // second the newer, and a third returns false.
        callback = state().forbidQueries.takeFirst();
    }
    if (callback)
        callback(forbidden);
    return true;
}

void setCorpSpecialGroupId(const QString& groupId)
{
    QMutexLocker lock(&state().mutex);
    state().groupId = groupId;
}

QString corpSpecialGroupId()
{
    QMutexLocker lock(&state().mutex);
    return state().groupId;
}

void recordCloudEntryCall(const QString& name)
{
    QMutexLocker lock(&state().mutex);
    state().calls.append(name);
}

QStringList cloudEntryCalls()
{
    QMutexLocker lock(&state().mutex);
    return state().calls;
}

void setCloudUserId(const QString& userId)
{
    QMutexLocker lock(&state().mutex);
    state().userId = userId;
}

QString cloudUserId()
{
    QMutexLocker lock(&state().mutex);
    return state().userId;
}

void clearCloudFiles()
{
    // Declared before the lock so that the dropped callbacks are destroyed after it is released.
    // Destroying what they captured can run code that calls back into these functions.
    QList<CloudStorageCallback> storageQueries;
    QList<WorkspaceForbidCallback> forbidQueries;
    QMutexLocker lock(&state().mutex);
    state().storage = CloudStorageState();
    // Waiting queries are dropped without being called; the swap empties the queue while the
    // callbacks live on in the local list.
    storageQueries.swap(state().storageQueries);
    state().forbid = WorkspaceForbidState();
    forbidQueries.swap(state().forbidQueries);
    state().groupId.clear();
    state().calls.clear();
    state().userId.clear();
    lock.unlock();
}

} // namespace control
