#pragma once

#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVariantMap>

class KxWebViewAsynJSObject;
class KxWebViewContainer;
class KxWebViewJSContext;

// Base of every JavaScript handler: serves the page methods of one dotted prefix as public slots
// taking KxWebViewJSContext&, and may register handlers of its own under further prefixes.
class KxWebViewJSApiHandler : public QObject {
    Q_OBJECT
public:
    KxWebViewJSApiHandler(QObject* parent, KxWebViewAsynJSObject* jsObject);
    ~KxWebViewJSApiHandler() override;

    virtual void initHandlers();
    // Registers handler under prefix ("pivra.util"); a later registration replaces the earlier one.
    // A null handler removes the prefix.
    virtual void setHandler(const QString& prefix, KxWebViewJSApiHandler* handler);
    // The handler whose prefix, followed by a dot, starts name (the longest such prefix), and the
    // rest of the name after that dot; (name, null) when none is registered.
    virtual QPair<QString, KxWebViewJSApiHandler*> findHandler(const QString& name) const;
    virtual bool isHandlersValid();

    QStringList handlerPrefixes() const;

    KxWebViewAsynJSObject* jsObject() const;
    KxWebViewContainer* container() const;

    QVariantMap parseContextArgs(KxWebViewJSContext& ctx, bool emptyAsMap = true);

private:
    QPointer<KxWebViewAsynJSObject> m_jsObject;
    QMap<QString, QPointer<KxWebViewJSApiHandler>> m_handlers;
};
