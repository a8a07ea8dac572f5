#pragma once

#include "base/kpivraexport.h"
#include "handlers/ugcresource/ugcservice/kugcasyncaction.h"

// Preparation of a video: nothing to make; succeeds when the local file exists, else fails with the
// record's own code (GeneralErrorCode when it has none).
class PIVRA_EXPORT KUgcVideoPrepareAction : public KUgcAsyncAction {
public:
    KUgcVideoPrepareAction();
    ~KUgcVideoPrepareAction() override;

    void exec() override;
};
