#pragma once

#include "base/kpivraexport.h"
#include "jsapi/kpivracommonjsapi.h"

class KxWebViewContainer;
class KxWebViewJSContext;
class QWidget;

// The concrete JS API object a consumer creates on the web-view container of a store page: the
// common object with the "common.pivraresource", "pivra.util" and "common.util" handlers, the skin,
// font and pay-window methods, and page methods that open the resource shop and store pages and
// pass messages to the host's document pages. GUI thread only.
class PIVRA_EXPORT KPivraJsApiLite : public KPivraCommonJsApi {
    Q_OBJECT
public:
    KPivraJsApiLite(KxWebViewContainer* container, QWidget* host);
    ~KPivraJsApiLite() override;

    // The host main window this object lies in, or null.
    QWidget* widgetParent() override;
    void initPivraResourceHandler() override;

public slots:
    void getMatchParams(KxWebViewJSContext& ctx) override;
    // {"fontNames": [names]}: name -> whether an installed family has exactly that name, or the
    // fonts folder holds "<name>.ttf" (plain names only).
    void checkFontsExist(KxWebViewJSContext& ctx) override;
    // Answered by the skin handler registered as "common.skin"; nothing is answered without one.
    void getSkinColorConfig(KxWebViewJSContext& ctx) override;
    void getSkinHintConfig(KxWebViewJSContext& ctx) override;
    // {"result": available, "shop": available, "taskpane": false}
    void getPivraResourceShopInfo(KxWebViewJSContext& ctx);
    // {"type", "entry", "apptype", "action", "forcePopupMode"}: {"result": bool, "message": text}
    void openPivraResourceShop(KxWebViewJSContext& ctx);
    // The request of the exported openPivraPage: {"result": opened, "message": error text}
    void openPivraPage(KxWebViewJSContext& ctx);
    // {"code": enabled, "result": JSON text of {"ret": enabled, "openmode": mode}}
    void getPivraPageEnabled(KxWebViewJSContext& ctx);
    // {"url", "bReport", "reportInfo"}: reports the window when asked, then opens the pay window for
    // the page's URL; nothing is answered.
    void openPivraUnifyPayDlg(KxWebViewJSContext& ctx) override;
    // {"targetPage": "writer" | "calvo" | "slidra", "data": {...}}: every entry of the data, as
    // text, goes to the first main window's document page of that type; {"result": delivered}
    void notifyComponentMsg(KxWebViewJSContext& ctx);
};
