#include "handlers/ugcresource/ugcservice/kugcvideoprepareaction.h"

#include <QFileInfo>

KUgcVideoPrepareAction::KUgcVideoPrepareAction() = default;

KUgcVideoPrepareAction::~KUgcVideoPrepareAction() = default;

void KUgcVideoPrepareAction::exec()
{
    if (!resInfo) {
        reportFailure();
        return;
    }
    if (!QFileInfo(resInfo->localFilePath).isFile()) {
        reportFailure(resInfo->errorCode);
        return;
    }
    reportSuccess();
}
