#pragma once

#include "jsapi/kpivracommonjsapi.h"
#include "qlolite/jsonhelper.h"
#include "qlolite/kxwebviewjscontext.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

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

// Keeps the argument objects of the page's "report" calls, in order.
class ReportingJsApi : public StubJsApi {
    Q_OBJECT
public:
    using StubJsApi::StubJsApi;
    QList<QJsonObject> reports;

public slots:
    void report(KxWebViewJSContext& ctx)
    {
        reports << QJsonDocument::fromJson(JsonHelper::jsonValueToString(ctx.params()).toUtf8()).object();
    }
};

} // namespace pivratest
