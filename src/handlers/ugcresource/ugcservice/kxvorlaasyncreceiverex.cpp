#include "handlers/ugcresource/ugcservice/kxvorlaasyncreceiverex.h"

KxVorlaAsyncReceiverEx::KxVorlaAsyncReceiverEx(QObject* parent)
    : QObject(parent)
{
}

void KxVorlaAsyncReceiverEx::addCallback(const QString& requestId, Callback callback)
{
    m_callbacks.insert(requestId, std::move(callback));
}

bool KxVorlaAsyncReceiverEx::hasCallback(const QString& requestId) const
{
    return m_callbacks.contains(requestId);
}

void KxVorlaAsyncReceiverEx::dispatch(bool ok, const QString& requestId, const QVariant& result)
{
    if (requestId.isEmpty())
        return;
    const auto it = m_callbacks.constFind(requestId);
    if (it == m_callbacks.constEnd() || !*it)
        return;
    const Callback callback = *it;
    m_callbacks.remove(requestId);
    callback(ok, result);
}

void KxVorlaAsyncReceiverEx::onVorlaIpcResult(bool ok, const QString& requestId, VorlaIpcResult result)
{
    dispatch(ok, requestId, QVariant::fromValue(result));
}

void KxVorlaAsyncReceiverEx::onGetGroupInfoListResult(
    bool ok, const QString& requestId, vym::vorla::GetGroupInfoListResult result)
{
    dispatch(ok, requestId, QVariant::fromValue(result));
}

void KxVorlaAsyncReceiverEx::onGetInfoListResult(
    bool ok, const QString& requestId, vym::vorla::GetInfoListResult result)
{
    dispatch(ok, requestId, QVariant::fromValue(result));
}

void KxVorlaAsyncReceiverEx::onRemoveResult(bool ok, const QString& requestId, vym::vorla::RemoveResult result)
{
    dispatch(ok, requestId, QVariant::fromValue(result));
}

void KxVorlaAsyncReceiverEx::onDownloadCloudFilesExResult(
    bool ok, const QString& requestId, vym::vorla::DownloadCloudFilesExResult result)
{
    dispatch(ok, requestId, QVariant::fromValue(result));
}

void KxVorlaAsyncReceiverEx::onKRpcResponse(bool ok, const QString& requestId, KRpcResponse result)
{
    dispatch(ok, requestId, QVariant::fromValue(result));
}

void KxVorlaAsyncReceiverEx::onGetStorageInfoResult(
    bool ok, const QString& requestId, vym::vorla::GetStorageInfoResult result)
{
    dispatch(ok, requestId, QVariant::fromValue(result));
}

void KxVorlaAsyncReceiverEx::onGetWorkspaceStatusResult(
    bool ok, const QString& requestId, vym::vorla::GetWorkspaceStatusResult result)
{
    dispatch(ok, requestId, QVariant::fromValue(result));
}

void KxVorlaAsyncReceiverEx::onGetCorpSpecialResult(
    bool ok, const QString& requestId, vym::vorla::GetCorpSpecialResult result)
{
    dispatch(ok, requestId, QVariant::fromValue(result));
}
