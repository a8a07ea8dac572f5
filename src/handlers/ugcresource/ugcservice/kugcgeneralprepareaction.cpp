#include "handlers/ugcresource/ugcservice/kugcgeneralprepareaction.h"

#include "handlers/ugcresource/ugcservice/ugcutil.h"

#include <QFileInfo>

KUgcGeneralPrepareAction::KUgcGeneralPrepareAction() = default;

KUgcGeneralPrepareAction::~KUgcGeneralPrepareAction() = default;

void KUgcGeneralPrepareAction::exec()
{
    if (!resInfo) {
        reportFailure();
        return;
    }
    if (resInfo->localThumbFilePaths.isEmpty()) {
        reportFailure(resInfo->errorCode);
        return;
    }
    // The page names these files and the thumbnail upload sends them out: only pictures of a bounded
    // size may go, found out here before the resource itself is sent.
    if (UGCUtil::anyThumbnailTooLarge(resInfo->localThumbFilePaths)) {
        reportFailure(KUgcEnum::GENERATE_THUMB_IMAGE_ERROR);
        return;
    }
    for (const QString& path : qAsConst(resInfo->localThumbFilePaths)) {
        if (!QFileInfo(path).isFile() || UGCUtil::imageFormatFromContent(path).isEmpty()) {
            reportFailure(KUgcEnum::GENERATE_THUMB_IMAGE_ERROR);
            return;
        }
    }
    reportSuccess();
}
