#pragma once

#include "base/kpivraexport.h"
#include "handlers/ugcresource/ugcservice/kugcenum.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

// The record of one user resource, carried from the page through the task and its steps and back.
// A plain value; the map form is the page's "resInfo" object and the "data" of task answers.
struct PIVRA_EXPORT KUgcResourceInfo {
    QString id;
    int resType = KUgcEnum::invalidResource;
    int appType = KUgcEnum::invalidApp;
    QString name;
    quint64 size = 0;
    QString md5;
    QString sha1;
    QString sha256;
    QString suffix;
    QString cloudFileId;
    QStringList previewCdnLinks;
    int applyAction = 0;
    bool setBg = false;
    QString localFilePath;
    QStringList localThumbFilePaths;
    int errorCode = KUgcEnum::SUCCESS;
    QVariantMap internExtraInfo;

    // A record from a page's map. Missing keys read as empty values; "resType" and "appType" are read
    // by enumerator name in any letter case (-1 when no name matches, numbers included); "name" is
    // not read but made from id and suffix.
    static KUgcResourceInfo fromMap(const QVariantMap& map);
    // The map form. sha1, sha256 and localThumbFilePaths are not written.
    QVariantMap toVariantMap() const;
};
