#pragma once

#include "jsapi/kpivrajsapilite.h"

#include <QStringList>

class KxWebViewContainer;
class KxWebViewJSContext;

// The API object the demo page talks to: the library's lite JS API object with a few demo methods.
// GUI thread only; a child of its container.
class DemoStoreApi : public KPivraJsApiLite {
    Q_OBJECT
public:
    explicit DemoStoreApi(KxWebViewContainer* container);

    // A browser window of its own for the URL, which the page's navigateOnNewWidget shows.
    QWidget* createNewUrlWidget(const QString& url, const QVariantMap& args) override;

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
