#pragma once

#include "jsapi/kpivracommonjsapi.h"

#include <QStringList>

class KxWebViewContainer;
class KxWebViewJSContext;

// The API object the demo page talks to: the library's common JS API object with the few operations
// a concrete store object supplies, and some demo methods. GUI thread only; a child of its container.
class DemoStoreApi : public KPivraCommonJsApi {
    Q_OBJECT
public:
    explicit DemoStoreApi(KxWebViewContainer* container);

    QWidget* widgetParent() override;
    void initPivraResourceHandler() override;
    void getSkinColorConfig(KxWebViewJSContext& ctx) override;
    void getSkinHintConfig(KxWebViewJSContext& ctx) override;
    void openPivraUnifyPayDlg(KxWebViewJSContext& ctx) override;
    void checkFontsExist(KxWebViewJSContext& ctx) override;

public slots:
    // {"callstatus": "ok", "name", "version", "serverUrl"}
    void getAppInfo(KxWebViewJSContext& ctx);
    // Answers with the call's arguments.
    void echo(KxWebViewJSContext& ctx);
    // {"callback": name, "text": t}: on the next turn, name gets {"notice": t} and, raw, the text t.
    void pushNotice(KxWebViewJSContext& ctx);
    // Answers {"pending": true} now and {"later": true, "echo": args} afterwards, to the call's callback.
    void later(KxWebViewJSContext& ctx);
    // {"action", "data"}: a notification for the page's push function, queued until it registers one.
    void queueNotice(KxWebViewJSContext& ctx);
    // {"ok": bool, "failures": [texts]}: the page's scenario has ended.
    void scenarioDone(KxWebViewJSContext& ctx);

signals:
    void scenarioFinished(bool ok, const QStringList& failures);
};
