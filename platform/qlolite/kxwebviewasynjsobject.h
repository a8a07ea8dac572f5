#pragma once

#include "qlolite/kxwebviewjsapihandler.h"

#include <QPointer>
#include <QQueue>
#include <QString>

class KxWebViewContainer;
class KxWebViewJSContext;

// Base of the API objects: receives page calls, dispatches them to a handler by dotted prefix or to
// itself, and sends answers and callbacks back to the page of its container.
class KxWebViewAsynJSObject : public KxWebViewJSApiHandler {
    Q_OBJECT
public:
    // Calls longer than this many characters are refused unparsed.
    static constexpr int MaxCallTextLength = 8 * 1024 * 1024;

    explicit KxWebViewAsynJSObject(KxWebViewContainer* container);
    ~KxWebViewAsynJSObject() override;

    KxWebViewContainer* webViewContainer() const;
    // Called by a container that goes away before this object.
    void detachContainer();

    // A call from the page: answered at once, the result returned to the page's promise. callId,
    // when not -1, is the id the page gave the call beside its text: it answers a text that cannot
    // be read, so that every call gets its answer.
    void fromJSAsynCall(const QString& callText, qint64 callId = -1);
    void fromJSAsynCallBase64(const QString& base64CallText);
    // The same, on a later turn of the event loop.
    void queueJSAsynCall(const QString& callText);

    // Parses and runs one call; the returned context holds the result (an error for a call that
    // cannot be read or whose slot throws). Refusals are logged.
    KxWebViewJSContext handleMethod(const QString& callText, qint64 callId = -1);

    // Calls page function name with the JSON value of jsonText (a text that is no JSON goes as a string).
    virtual bool callbackToJS(const QString& name, const QString& jsonText, bool flag = true);
    // Calls page function name with text as a string, unchanged.
    virtual bool callbackToJSRaw(const QString& name, const QString& text);
    // Answers a stored copy of a context: its result goes to the call's callback or pending promise.
    void publishResult(const KxWebViewJSContext& ctx);

    // A plain dotted identifier ("onDone", "app.events.push"): the only names sent to the page.
    static bool isValidFunctionName(const QString& name);

    // The document whose call is being handled, or whose scope is open; empty outside both. What
    // is sent to the page meanwhile is for that document only.
    QString callDocument() const;
    // Sends what is sent while it lives to document only (when not empty), as a late answer to a
    // call of that document must; a document that is gone gets nothing.
    class DocumentScope {
    public:
        DocumentScope(KxWebViewAsynJSObject* object, const QString& document);
        ~DocumentScope();
        DocumentScope(const DocumentScope&) = delete;
        DocumentScope& operator=(const DocumentScope&) = delete;

    private:
        QPointer<KxWebViewAsynJSObject> m_object;
        QString m_previous;
    };

protected:
    // Invokes target's slot "method(KxWebViewJSContext&)", most-derived class first, protected ones
    // included; false when there is none.
    bool doCallFunction(QObject* target, const QString& method, KxWebViewJSContext& ctx);

private:
    void processQueue();
    void answerToPage(const KxWebViewJSContext& ctx);

    QPointer<KxWebViewContainer> m_container;
    QQueue<QString> m_queue;
    QString m_document;
};
