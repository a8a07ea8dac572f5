#pragma once

#include "vorla/vorlaipcresults.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

// Hands the results of the cloud-document service's asynchronous calls to the callbacks waiting
// under their request ids. One callback waits per id: registering again replaces it. A result reaches
// at most that callback, once: the id's entry goes with it.
// GUI thread only.
class KxVorlaAsyncReceiverEx : public QObject {
    Q_OBJECT
public:
    // The result is the slot's record in a QVariant.
    using Callback = std::function<void(bool ok, const QVariant& result)>;

    explicit KxVorlaAsyncReceiverEx(QObject* parent = nullptr);

    void addCallback(const QString& requestId, Callback callback);
    bool hasCallback(const QString& requestId) const;

private slots:
    void onVorlaIpcResult(bool ok, const QString& requestId, VorlaIpcResult result);
    void onGetGroupInfoListResult(bool ok, const QString& requestId, vym::vorla::GetGroupInfoListResult result);
    void onGetInfoListResult(bool ok, const QString& requestId, vym::vorla::GetInfoListResult result);
    void onRemoveResult(bool ok, const QString& requestId, vym::vorla::RemoveResult result);
    void onDownloadCloudFilesExResult(bool ok, const QString& requestId, vym::vorla::DownloadCloudFilesExResult result);
    void onKRpcResponse(bool ok, const QString& requestId, KRpcResponse result);
    void onGetStorageInfoResult(bool ok, const QString& requestId, vym::vorla::GetStorageInfoResult result);
    void onGetWorkspaceStatusResult(bool ok, const QString& requestId, vym::vorla::GetWorkspaceStatusResult result);
    void onGetCorpSpecialResult(bool ok, const QString& requestId, vym::vorla::GetCorpSpecialResult result);

private:
    void dispatch(bool ok, const QString& requestId, const QVariant& result);

    QMap<QString, Callback> m_callbacks;
};
