#pragma once

#include "handlers/ugcresource/ugcservice/kugcenum.h"
#include "handlers/ugcresource/ugcservice/kugcresourceinfo.h"

#include <QObject>
#include <QStringList>

class KUgcAsyncAction;
class KUgcServiceTask;
class KxCloudFileProxyExLib;

// Builds the task of each UGC operation with the steps it needs, and owns the cloud-file proxy those
// steps and the UGC handler use. Tasks are returned not yet run, as children of the service: they
// die with it unless their user deletes them first, running ones undone as a cancel would. GUI
// thread only.
class KPivraResourceUgcService : public QObject {
    Q_OBJECT
public:
    explicit KPivraResourceUgcService(QObject* parent = nullptr);
    ~KPivraResourceUgcService() override;

    KxCloudFileProxyExLib* cloudFileProxy() const;

    // File check, file information, preparation by type, cloud upload; then, for every type but
    // TEMPLATE, thumbnail upload and store record add. A template's appType follows its file's
    // suffix. A record carrying NOT_SUPPORT_FORMAT_SELECTED_ERROR keeps it, so that the file
    // information step fails with it; any other code is reset.
    KUgcServiceTask* uploadResource(const KUgcResourceInfo& info);
    // Cloud download.
    KUgcServiceTask* downloadResource(const KUgcResourceInfo& info);
    // Store record remove, then cloud file delete.
    KUgcServiceTask* deleteResource(const KUgcResourceInfo& info);

    // The JSON keys of the resource types the feature offers.
    QStringList getSupportFeatures();
    // The lower-case file suffixes a type accepts; empty for a type without any.
    QStringList getSupportFileExts(KUgcEnum::KUgcResourceType type);

protected:
    // The preparation step of the record's type (a plain step for a type with nothing to prepare).
    virtual KUgcAsyncAction* createResourcePrepareAction(const KUgcResourceInfo& info);

private:
    KxCloudFileProxyExLib* m_cloudFileProxy = nullptr;
};
