#pragma once

#include "jsapi/kpivracommonjsapi.h"

namespace pivratest {

// The common JS API object made concrete with empty answers for what a store object supplies;
// tests derive from it for more.
class StubJsApi : public KPivraCommonJsApi {
    Q_OBJECT
public:
    using KPivraCommonJsApi::KPivraCommonJsApi;
    QWidget* widgetParent() override { return nullptr; }
    void initPivraResourceHandler() override { }
    void getSkinColorConfig(KxWebViewJSContext&) override { }
    void getSkinHintConfig(KxWebViewJSContext&) override { }
    void openPivraUnifyPayDlg(KxWebViewJSContext&) override { }
    void checkFontsExist(KxWebViewJSContext&) override { }
};

} // namespace pivratest
