#pragma once

#include "qlolite/kpivraresnetworktypes.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

// The record handed to the batch-download service, fields in the service's order.
struct KPivraBatchDownloadParam {
    QString taskId;
    QString batchName;
    QList<kpivraresnetwork::DownloadItem> items;
    QString extendText;
    bool flag = false;
    QVariantMap params;
};

Q_DECLARE_METATYPE(KPivraBatchDownloadParam)
