#pragma once

#include <json/json.h>

#include <QString>

// One JavaScript call: method name, JSON arguments, the call-level "callback", and the result the
// called slot fills key by key. The call text is {"method": ..., "params": {...}, "callback": ..., "id": n}.
class KxWebViewJSContext {
public:
    KxWebViewJSContext();
    KxWebViewJSContext(const QString& method, const Json::Value& params, const QString& callback = QString());
    explicit KxWebViewJSContext(const QString& jsonText);

    // Replaces this context with the parsed call; false (and errorText()) when the text is no call.
    bool parse(const QString& jsonText);
    bool isValid() const { return m_valid; }
    QString errorText() const { return m_error; }

    QString method() const;
    void setMethod(const QString& method);
    // The call's arguments; an empty object when it has none.
    const Json::Value& params() const;
    QString callback() const;
    qint64 callId() const;
    void setCallId(qint64 id);
    // The document of the container that made the call (see KxWebViewContainer::currentDocument).
    QString document() const { return m_document; }
    void setDocument(const QString& document) { m_document = document; }
    // A call-level key as text ("callback", "method", or any other key of the call object).
    QString getValue(const QString& key, const QString& defaultValue) const;

    Json::Value& result() { return m_result; }
    const Json::Value& result() const { return m_result; }
    QString resultText() const;

    // The call as JSON text, with its document, enough to parse it back into a context answered later.
    QString toJsonText() const;

private:
    void resetCall();
    // Leaves the empty call with the id and method when known; always false.
    bool refuse(const QString& error, const Json::Value* id = nullptr, const Json::Value* method = nullptr);

    Json::Value m_call;
    Json::Value m_result;
    bool m_valid = false;
    QString m_error;
    QString m_document;
};
