#pragma once

#include <QMetaType>
#include <QString>
#include <QVariantMap>

// One online resource as the store names it; copied by value.
struct ResourceInfo {
    QString resType;
    QString id;
    QVariantMap resInfo;
};

Q_DECLARE_METATYPE(ResourceInfo)
