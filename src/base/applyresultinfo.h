#pragma once

#include <QMetaType>
#include <QString>
#include <QVariantMap>

// Outcome of applying a resource to the document.
struct ApplyResultInfo {
    QString resType;
    QString id;
    QVariantMap extra; // may carry "jsContextJsonIn", the page call that asked for the apply
    int errorCode = 0;
};

Q_DECLARE_METATYPE(ApplyResultInfo)
