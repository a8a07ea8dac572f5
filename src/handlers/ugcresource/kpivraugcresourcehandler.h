#pragma once

#include "base/functionerror.h"
#include "handlers/ugcresource/ugcservice/kugcenum.h"
#include "handlers/ugcresource/ugcservice/kugcresourceinfo.h"
#include "handlers/ugcresource/ugcservice/ugcparam.h"
#include "qlolite/kxwebviewjsapihandler.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class KPivraCommonJsApi;
class KPivraResourceUgcService;
class KUgcServiceTask;
class KxWebViewAsynJSObject;
class KxWebViewJSContext;

// The page methods on the user's own resources: upload, download and insert, delete, cancel, cloud
// space and workspace state. A consumer creates it on a JavaScript object and registers it under a
// dotted prefix of its choice. GUI thread only.
//
// Answers: argument errors go into the call's result ("callstatus" "error"); UGC outcomes go to the
// call's "callback" as {"callstatus": "ok", "errormsg": "success" | "error", "result": {...}}; tasks
// report through the page functions "onUploadUgcResource{Progress,Success,Error}" (plain objects)
// and "onDownload{Progress,Success,Error}" ({"result": {...}}). Without the core-lite library the
// cloud queries answer {"code": NO_SUPPORT}.
//
// Files a page names ("localFilePath", "localThumbFilePaths") are uploaded only when they are the
// user's regular files in the UGC folder, the temporary folder (where the host writes its exports)
// or the folders of the setting "ugcUploadRoots" (UGCPath::resolvePageUploadFile); any other is
// refused before anything is sent. Without "localFilePath" the user chooses the file in a dialog.
// Task ids are random texts, never reused; a task leaves the map when it ends or is cancelled.
class KPivraUgcResourceHandler : public KxWebViewJSApiHandler {
    Q_OBJECT
public:
    KPivraUgcResourceHandler(QObject* parent, KxWebViewAsynJSObject* jsObject);
    ~KPivraUgcResourceHandler() override;

public slots:
    // "resInfo", "callback". Without "localFilePath" the user picks the file in a modal dialog.
    void uploadUgcResource(KxWebViewJSContext& ctx);
    // "resInfo" with "id", "cloudFileId" and "suffix": {"code", "codeMsg", "taskId"} in the result.
    void insertUgcResource(KxWebViewJSContext& ctx);
    // "resInfo", "callback": {"data": record} to the callback.
    void deleteUgcResource(KxWebViewJSContext& ctx);
    // "taskId": {"code", "codeMsg"} in the result; a cancelled task sends no further event.
    void cancelUgcTask(KxWebViewJSContext& ctx);
    // "callback": {"used", "total"} in bytes.
    void getCloudSpaceInfo(KxWebViewJSContext& ctx);
    // "callback": {"forbid"}.
    void isPersonalWorkspaceForbid(KxWebViewJSContext& ctx);

protected:
    // Runs the modal open-file dialog (no parent, starting in the home folder); the chosen file, or
    // empty when the user closed it.
    virtual QString chooseUploadFile(const QString& title, const QString& filter);

private:
    // Applies a downloaded resource through the API object's insertOnlineResource.
    virtual void insertUgcResource(const KUgcResourceInfo& record);

    UgcParam checkUgcResourceParam(KxWebViewJSContext& ctx);
    KPivraResourceUgcService* getUgcService();
    KPivraCommonJsApi* pivraJsApi() const;
    void callbackToJS(const QString& name, const QString& text);
    static QString formatResult(const QVariant& value);
    void publishMsg(pivra::FunctionError code, const QString& text);
    void replyToCallback(const QString& callback, const QVariantMap& result, bool success = true);
    void replyCode(const QString& callback, int code);

    void onUploadStorageInfo(const KUgcResourceInfo& record, const QString& callback, qint64 used, qint64 total);
    void startUpload(const KUgcResourceInfo& record, const QString& callback);
    QString addTask(KUgcServiceTask* task);
    void finishTask(const QString& taskId);

    QHash<QString, QPointer<KUgcServiceTask>> taskMap;
    QPointer<KPivraResourceUgcService> ugcService;
    // A page call waits in the file dialog; another upload is refused until it returns.
    bool m_dialogOpen = false;
};
