#pragma once

#include "base/kpivrabatchdownloadparam.h"
#include "base/resourceinfo.h"

#include <QString>

// Per-type resource logic of the core-lite library, used in declaration order.
class IKPivraResourceHandler {
public:
    virtual ~IKPivraResourceHandler() = default;
    virtual QString checkResource(const ResourceInfo& info) = 0; // empty: go on
    virtual void prepareResource(const ResourceInfo& info) = 0;
    virtual bool isResourceReady(const ResourceInfo& info) = 0;
    virtual KPivraBatchDownloadParam fillDownloadParam(const ResourceInfo& info) = 0;
};
