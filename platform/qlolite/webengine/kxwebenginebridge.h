#pragma once

#include <QObject>
#include <QString>

// The object the page's script reaches through the web channel. Everything the page may call is a
// public slot here; messages for the page go out as the `message` signal, as data.
// Lives on the GUI thread; owned by the backend that registers it.
class KxWebEngineBridge : public QObject {
    Q_OBJECT
public:
    explicit KxWebEngineBridge(QObject* parent = nullptr);

    // Sends one message to the page; kind is a KxPageMessage::Kind.
    void sendMessage(int kind, qint64 callId, const QString& function, const QString& payload);

public slots:
    // A call text from the page: {"method", "params", "callback", "id"}.
    void post(const QString& callText);
    // The page's end of the channel is connected.
    void ready();

signals:
    void callPosted(const QString& callText);
    void pageReady();
    void message(int kind, double callId, const QString& function, const QString& payload);
};
