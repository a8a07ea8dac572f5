#pragma once

#include "base/kpivraexport.h"

#include <QString>
#include <QVariantMap>

// Openers of the resource shop beside a document, as a popup run by the host's app runner or in
// the host's taskpane, by the split mode stored per app (0 popup, 1 taskpane). GUI thread only.
namespace KxSplitResourceShopOpenLite {

// Handles a split-shop request (params' "split_pivraresourceshop" true): the app params' "appId"
// goes back to popup mode and its shop opens as a popup. True for every split-shop request, also
// when the shop did not open (that is logged); false for other requests.
PIVRA_EXPORT bool handleSplitResourceShop(const QVariantMap& params);

// Opens appId's shop: as a popup when its stored mode is 0 or params' "forcePopupMode" or
// "forcePopup" is true (params' "extra" map travels as its JSON text; params need an "entry"),
// in the taskpane through the host service when the mode is 1. False when another mode is stored
// without a forced popup, or when nothing could be opened or sent. The taskpane's answer is not
// awaited.
PIVRA_EXPORT bool open(const QString& appId, const QVariantMap& params);

} // namespace KxSplitResourceShopOpenLite
