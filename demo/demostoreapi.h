#pragma once

#include "qlolite/kxcommonjsapi.h"

#include <QStringList>

class KxWebViewContainer;
class KxWebViewJSContext;

// The API object the demo page talks to, until the library's own API objects take its place.
// GUI thread only; a child of its container.
class DemoStoreApi : public qlolite::KxCommonJsApi {
    Q_OBJECT
public:
    explicit DemoStoreApi(KxWebViewContainer* container);

    QWidget* widgetParent() override;

public slots:
    // {"callstatus": "ok", "name", "version", "serverUrl"}
    void getAppInfo(KxWebViewJSContext& ctx);
    // Answers with the call's arguments.
    void echo(KxWebViewJSContext& ctx);
    // {"callback": name, "text": t}: on the next turn, name gets {"notice": t} and, raw, the text t.
    void pushNotice(KxWebViewJSContext& ctx);
    // Answers {"pending": true} now and {"later": true, "echo": args} afterwards, to the call's callback.
    void later(KxWebViewJSContext& ctx);
    // {"ok": bool, "failures": [texts]}: the page's scenario has ended.
    void scenarioDone(KxWebViewJSContext& ctx);

signals:
    void scenarioFinished(bool ok, const QStringList& failures);
};
