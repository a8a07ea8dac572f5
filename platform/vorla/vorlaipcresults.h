/*
 * Defines plain records for call results and declares them to Qt's meta-type system, so that a
 * QVariant can hold them. They share a code and a message and differ in their payload, which is
 * either a generic map or typed fields.
 */
#pragma once

#include <QMetaType>
#include <QString>
#include <QVariantMap>

// Result records of the cloud-document service's asynchronous IPC calls. Each carries the service's
// result code, its message and the call's data.
struct VorlaIpcResult {
    // A default-built record also has 0 here, so this field alone cannot tell it from a result
    // that arrived with code 0.
    int code = 0;
    QString message;
    QVariantMap data;
};

// A distinct type despite its equal fields: a QVariant holding one does not yield the other.
struct KRpcResponse {
    int code = 0;
    QString message;
    QVariantMap data;
};

namespace vym {
namespace vorla {

struct GetGroupInfoListResult {
    int code = 0;
    QString message;
    QVariantMap data;
};

struct GetInfoListResult {
    int code = 0;
    QString message;
    QVariantMap data;
};

struct RemoveResult {
    int code = 0;
    QString message;
    QVariantMap data;
};

struct DownloadCloudFilesExResult {
    int code = 0;
    QString message;
    QVariantMap data;
};

struct GetStorageInfoResult {
    int code = 0;
    QString message;
    qint64 used = 0;
    qint64 total = 0;
};

struct GetWorkspaceStatusResult {
    int code = 0;
    QString message;
    bool personalWorkspaceForbid = false;
};

struct GetCorpSpecialResult {
    int code = 0;
    QString message;
    QString groupId;
};

} // namespace vorla
} // namespace vym

// The macro belongs outside any namespace and takes fully qualified names.
Q_DECLARE_METATYPE(VorlaIpcResult)
Q_DECLARE_METATYPE(KRpcResponse)
Q_DECLARE_METATYPE(vym::vorla::GetGroupInfoListResult)
Q_DECLARE_METATYPE(vym::vorla::GetInfoListResult)
Q_DECLARE_METATYPE(vym::vorla::RemoveResult)
Q_DECLARE_METATYPE(vym::vorla::DownloadCloudFilesExResult)
Q_DECLARE_METATYPE(vym::vorla::GetStorageInfoResult)
Q_DECLARE_METATYPE(vym::vorla::GetWorkspaceStatusResult)
Q_DECLARE_METATYPE(vym::vorla::GetCorpSpecialResult)
