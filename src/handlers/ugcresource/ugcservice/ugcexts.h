#pragma once

#include "base/kpivraexport.h"

#include <QStringList>

// The file suffixes accepted per kind of resource: lower case, without the dot. Each call returns a
// new list. Reentrant.
namespace UGCExts {

PIVRA_EXPORT QStringList getFiltersAudio();
PIVRA_EXPORT QStringList getFiltersFont();
PIVRA_EXPORT QStringList getFiltersIcons();
PIVRA_EXPORT QStringList getFiltersPicture();
PIVRA_EXPORT QStringList getFiltersTemplateCalvo();
PIVRA_EXPORT QStringList getFiltersTemplatePdf();
PIVRA_EXPORT QStringList getFiltersTemplateSlidra();
PIVRA_EXPORT QStringList getFiltersTemplateVym();
PIVRA_EXPORT QStringList getFiltersVideo();

} // namespace UGCExts
