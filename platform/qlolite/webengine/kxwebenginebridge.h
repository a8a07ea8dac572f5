#pragma once

#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

class KxWebEngineBackend;

// The object the page's script reaches through the web channel. Everything the page may call is a
// public slot here; messages for the page go out as the `message` signal, as data. Each document
// names itself by a token of its own, sent with everything it posts and with every message for it.
// Lives on the GUI thread; owned by the backend that registers it.
class KxWebEngineBridge : public QObject {
    Q_OBJECT
public:
    explicit KxWebEngineBridge(KxWebEngineBackend* backend);

    // Sends one message to the document of token; kind is a KxPageMessage::Kind.
    void sendMessage(const QString& token, int kind, qint64 callId, const QString& function, const QString& payload);

public slots:
    // Calls of one document that were ready together: [id, callText, id, callText, ...], a text
    // without apostrophes written with apostrophes for its quotes (it starts with "{'"). Answers
    // all of them, in order: [token, id, resultText, id, resultText, ...].
    QVariantList post(const QString& token, const QJsonArray& calls);
    // The document of token has connected its end of the channel, or is being left.
    void ready(const QString& token);
    void gone(const QString& token);
    // The page's script refused a call before sending it; logged.
    void refused(const QString& token, const QString& method, const QString& reason);

signals:
    void message(const QString& token, int kind, double callId, const QString& function, const QString& payload);

private:
    QPointer<KxWebEngineBackend> m_backend;
};
