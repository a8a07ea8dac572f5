#pragma once

#include "base/kpivraexport.h"
#include "jsapi/kpivrasafecommonjsapi.h"

class KxWebViewContainer;
class QWidget;

// The concrete restricted JS API object: the safe common util handler as "common.util" and an
// inner lite object used only to push notifications to the page. GUI thread only.
class PIVRA_EXPORT KPivraSafeJSAPILite : public KPivraSafeCommonJSAPI {
    Q_OBJECT
public:
    KPivraSafeJSAPILite(KxWebViewContainer* container, QWidget* widget);

    // The host main window this object lies in, or null.
    QWidget* widgetParent() override;
    void initBaseUtil() override;
    void initCommonUtil() override;
};
