#pragma once

#include "base/kpivraexport.h"
#include "handlers/ugcresource/ugcservice/kugcpictureprepareaction.h"

// The picture preparation for icons: an SVG icon is its own thumbnail, any other is scaled to fit
// 256 pixels.
class PIVRA_EXPORT KUgcIconPrepareAction : public KUgcPicturePrepareAction {
public:
    KUgcIconPrepareAction();
    ~KUgcIconPrepareAction() override;

protected:
    QString ownThumbFormat() const override;
    int thumbSide() const override;
};
