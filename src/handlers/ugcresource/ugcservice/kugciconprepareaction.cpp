#include "handlers/ugcresource/ugcservice/kugciconprepareaction.h"

KUgcIconPrepareAction::KUgcIconPrepareAction() = default;

KUgcIconPrepareAction::~KUgcIconPrepareAction() = default;

QString KUgcIconPrepareAction::ownThumbFormat() const
{
    return QStringLiteral("svg");
}

int KUgcIconPrepareAction::thumbSide() const
{
    return 256;
}
