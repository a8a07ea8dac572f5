#pragma once

#include "qlolite/kxwebviewjsapihandler.h"

class KxWebViewJSContext;

// A handler the core-lite stand-in creates for any name; its one method answers with that name.
class StubHandler : public KxWebViewJSApiHandler {
    Q_OBJECT
public:
    StubHandler(const QString& name, QObject* parent, KxWebViewAsynJSObject* jsObject);
    QString handlerName() const;

public slots:
    void echo(KxWebViewJSContext& ctx);

private:
    QString m_name;
};
