#pragma once

#include "handlers/ugcresource/ugcservice/kugcasyncaction.h"

// Preparation of resources whose thumbnails come with the record (tables, text boxes, charts,
// shapes): succeeds when the record names at least one thumbnail and every one is a picture file,
// judged by its content, of at most UGCUtil::getThumbnailMaxSize() bytes. Fails with
// GENERATE_THUMB_IMAGE_ERROR at the first that is not; with the
// record's own code (GeneralErrorCode when it has none) when there are no thumbnails.
class KUgcGeneralPrepareAction : public KUgcAsyncAction {
public:
    KUgcGeneralPrepareAction();
    ~KUgcGeneralPrepareAction() override;

    void exec() override;
};
