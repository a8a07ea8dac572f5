#include "control/cloudfilecontrol.h"

#include <QString>
#include <QTimer>
#include <QtGlobal>

#include <functional>

// The plain-named cloud-file entries. The storage and workspace queries answer as control says:
// on a later turn of the caller's event loop, or when the test answers them.
extern "C" {

Q_DECL_EXPORT QString GetCloudStorageInfo(std::function<void(const QString& text, qint64 used, qint64 total)> callback)
{
    control::recordCloudEntryCall(QStringLiteral("GetCloudStorageInfo"));
    const control::CloudStorageState storage = control::cloudStorage();
    if (!storage.autoAnswer) {
        control::keepCloudStorageQuery(std::move(callback));
        return storage.returned;
    }
    QTimer::singleShot(0, [callback, storage]() {
        if (callback)
            callback(storage.text, storage.used, storage.total);
    });
    return storage.returned;
}

Q_DECL_EXPORT void GetPersonalWorkspaceForbid(std::function<void(bool forbidden)> callback)
{
    control::recordCloudEntryCall(QStringLiteral("GetPersonalWorkspaceForbid"));
    const control::WorkspaceForbidState forbid = control::workspaceForbid();
    if (!forbid.autoAnswer) {
        control::keepWorkspaceForbidQuery(std::move(callback));
        return;
    }
    QTimer::singleShot(0, [callback, forbid]() {
        if (callback)
            callback(forbid.forbidden);
    });
}

#ifndef PIVRA_STUB_OMIT_WORKSPACE_FORBID_ENTRY
Q_DECL_EXPORT bool IsPersonalWorkspaceForbid()
{
    control::recordCloudEntryCall(QStringLiteral("IsPersonalWorkspaceForbid"));
    return control::workspaceForbid().forbidden;
}
#endif

Q_DECL_EXPORT QString CorpSpecialGroupId()
{
    control::recordCloudEntryCall(QStringLiteral("CorpSpecialGroupId"));
    return control::corpSpecialGroupId();
}

// Resolved by the library but never called; they only record the call.
Q_DECL_EXPORT void UploadFileToCloud()
{
    control::recordCloudEntryCall(QStringLiteral("UploadFileToCloud"));
}

Q_DECL_EXPORT void CancelUploadFileToCloud()
{
    control::recordCloudEntryCall(QStringLiteral("CancelUploadFileToCloud"));
}

Q_DECL_EXPORT void DownloadFile()
{
    control::recordCloudEntryCall(QStringLiteral("DownloadFile"));
}

Q_DECL_EXPORT void DeleteFile()
{
    control::recordCloudEntryCall(QStringLiteral("DeleteFile"));
}

Q_DECL_EXPORT void CancelTask()
{
    control::recordCloudEntryCall(QStringLiteral("CancelTask"));
}

Q_DECL_EXPORT void GetCorpSpecialGroupId()
{
    control::recordCloudEntryCall(QStringLiteral("GetCorpSpecialGroupId"));
}

Q_DECL_EXPORT void OpenCloudFileSharelink()
{
    control::recordCloudEntryCall(QStringLiteral("OpenCloudFileSharelink"));
}

} // extern "C"
