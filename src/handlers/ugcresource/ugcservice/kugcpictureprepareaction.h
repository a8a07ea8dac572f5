#pragma once

#include "base/kpivraexport.h"
#include "handlers/ugcresource/ugcservice/kugcasyncaction.h"

#include <QList>
#include <QString>

#include <memory>

// Makes the thumbnail of a picture and appends it to the record's localThumbFilePaths, behind those
// the record holds. A picture whose suffix (any letter case) names ownThumbFormat() is its own
// thumbnail when its content is of that format, else the step fails with GENERATE_THUMB_IMAGE_ERROR.
// Any other picture of at most UGCUtil::getFilePrepareMaxSize() bytes is decoded and scaled to fit
// thumbSide() pixels on the "default" runner's worker and saved as "<base name>_1.png" in a new
// temporary folder; one that cannot be read, scaled or saved fails with GENERATE_THUMB_IMAGE_ERROR.
// A larger picture gets no thumbnail (the step succeeds and logs why). The temporary folders the
// step made are removed when it is destroyed (with its task), also while the worker still runs.
class PIVRA_EXPORT KUgcPicturePrepareAction : public KUgcAsyncAction {
public:
    KUgcPicturePrepareAction();
    ~KUgcPicturePrepareAction() override;

    void exec() override;

protected:
    // Whether the format Qt's image readers decide from the file's content, ignoring its name, is
    // format (their names are lower case: "gif", "svg", "png" ...).
    static bool isImageRealFormatEuqal(const QString& format, const QString& filePath);
    // Starts making the thumbnail on the worker; its outcome is the step's outcome.
    void processImageCompress(int side);

    // The format that is its own thumbnail, and the largest side of a made thumbnail.
    virtual QString ownThumbFormat() const;
    virtual int thumbSide() const;

private:
    struct CompressJob;

    // Worker thread; touches only job.
    static void compressTask(CompressJob& job);
    void onCompressDone(const std::shared_ptr<CompressJob>& job);

    QList<std::shared_ptr<CompressJob>> m_jobs;
};
