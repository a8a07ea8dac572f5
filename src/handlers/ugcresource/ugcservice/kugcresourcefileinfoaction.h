#pragma once

#include "base/kpivraexport.h"
#include "handlers/ugcresource/ugcservice/kugcasyncaction.h"

// Fills the record's size, name, lower-case suffix and digests from its local file. The file is read
// on the "default" runner's worker, on a private copy of the record; the results are written back on
// the thread that called exec(). Fails when the file is missing or cannot be read, and with the code
// the record carried when exec() started when that is not SUCCESS (after filling the fields).
class PIVRA_EXPORT KUgcResourceFileInfoAction : public KUgcAsyncAction {
public:
    KUgcResourceFileInfoAction();
    ~KUgcResourceFileInfoAction() override;

    void exec() override;

private:
    void onFileInfoDone(const KUgcResourceInfo& info);
};
