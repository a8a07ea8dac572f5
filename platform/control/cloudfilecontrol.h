#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// State of the cloud-file entries of the kpivracorelite stand-in module and of the cloud-sync
// settings, shared with the tests.
namespace control {

using CloudStorageCallback = std::function<void(const QString& text, qint64 used, qint64 total)>;
using WorkspaceForbidCallback = std::function<void(bool forbidden)>;

// How "GetCloudStorageInfo" answers: with autoAnswer on a later turn of the calling thread's event
// loop, else the callback waits for answerCloudStorageQuery. "returned" is the entry's own return.
struct CloudStorageState {
    bool autoAnswer = true;
    QString text;
    qint64 used = 0;
    qint64 total = 1073741824;
    QString returned;
};
void setCloudStorage(const CloudStorageState& state);
CloudStorageState cloudStorage();
void keepCloudStorageQuery(CloudStorageCallback callback);
int pendingCloudStorageQueries();
// Answers the oldest waiting query on the calling thread; false when none waits.
bool answerCloudStorageQuery(const QString& text, qint64 used, qint64 total);

// "IsPersonalWorkspaceForbid" returns forbidden; "GetPersonalWorkspaceForbid" answers it like the
// storage query.
struct WorkspaceForbidState {
    bool forbidden = false;
    bool autoAnswer = true;
};
void setWorkspaceForbid(const WorkspaceForbidState& state);
WorkspaceForbidState workspaceForbid();
void keepWorkspaceForbidQuery(WorkspaceForbidCallback callback);
int pendingWorkspaceForbidQueries();
bool answerWorkspaceForbidQuery(bool forbidden);

// What "CorpSpecialGroupId" returns (empty at first).
void setCorpSpecialGroupId(const QString& groupId);
QString corpSpecialGroupId();

// Names of the module's cloud entries called, in order.
void recordCloudEntryCall(const QString& name);
QStringList cloudEntryCalls();

// The user id the cloud-sync settings file their values under ("getUserId()"; empty at first).
void setCloudUserId(const QString& userId);
QString cloudUserId();

void clearCloudFiles();

} // namespace control
