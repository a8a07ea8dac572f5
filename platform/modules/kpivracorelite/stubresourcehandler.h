#pragma once

#include "base/ikpivraresourcehandler.h"

#include <QString>

// The resource handler of one type; every answer comes from the type's script in control, read at
// each call, so a test can change it between calls (for example once a download has landed).
class StubResourceHandler : public IKPivraResourceHandler {
public:
    explicit StubResourceHandler(const QString& resType);

    QString checkResource(const ResourceInfo& info) override;
    void prepareResource(const ResourceInfo& info) override;
    bool isResourceReady(const ResourceInfo& info) override;
    KPivraBatchDownloadParam fillDownloadParam(const ResourceInfo& info) override;

private:
    QString m_resType;
};
