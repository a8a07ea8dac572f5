#pragma once

#include "base/kpivraexport.h"

#include <QString>
#include <QVariantMap>

// Small utilities of the resource plug-in. GUI thread only.
namespace KPivraResourceUtils {

// The "action", "entry" and "params" texts of a push-UI event (empty when missing). Without
// "params", an "extra" (a map or its JSON text) whose "routerName" is "icon-list" gives the fixed
// params of the icon list.
PIVRA_EXPORT void getPushUiEventParams(const QVariantMap& event, QString& action, QString& entry, QString& params);

// Whether the similar-document library may pop up by itself (a user setting, true by default).
PIVRA_EXPORT bool isCanAutoPopDocSimilar();
PIVRA_EXPORT void setCanAutoPopDocSmilar(bool on);

// Asks the host's app runner, queued, to run the resource shop at params' "entry" with params as
// text. False, and nothing asked, when the shop is not available, when "entry", "action" or the
// app type ("appType", else the application name) is empty, or when the host has no runner or
// refuses the request.
PIVRA_EXPORT bool openPivraResourceShop(QVariantMap& params);

} // namespace KPivraResourceUtils
