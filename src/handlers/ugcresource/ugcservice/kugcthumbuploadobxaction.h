#pragma once

#include "handlers/ugcresource/ugcservice/kugcasyncaction.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Sends every thumbnail of the record (localThumbFilePaths) to the store's object storage, all at
// once, and on success appends their url paths ("/<object folder>/<object name>") to previewCdnLinks
// in the order of the thumbnails, behind the links the record holds. Progress follows the finished
// uploads (at most 99 until all are done). The files are read on the "default" runner's worker.
// Fails with OBX_UPLOAD_ERROR when a thumbnail cannot be read, there is no network object or an
// upload fails, and with GENERATE_THUMB_IMAGE_ERROR when a thumbnail is not a picture by its content
// or, unless it is the resource itself, larger than UGCUtil::getThumbnailMaxSize(); those checks
// come before anything is sent. After a failure the uploads still running report nothing. No undo:
// stored objects stay. GUI thread.
class KUgcThumbUploadOBXAction : public KUgcAsyncAction {
    Q_OBJECT

public:
    KUgcThumbUploadOBXAction();
    ~KUgcThumbUploadOBXAction() override;

    void exec() override;

private:
    void uploadThumbs(const QStringList& paths, const QList<QByteArray>& contents);
    void onThumbUploaded(int index, int count, const QString& folder, const QString& name);
    void onThumbsDone();
    void onThumbsFailed();

    // (thumbnail index, url path) of every stored thumbnail, in the order the uploads finished.
    QList<QPair<int, QString>> thumbUrlList;
    bool m_failed = false;
};
