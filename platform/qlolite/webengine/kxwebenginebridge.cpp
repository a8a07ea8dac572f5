#include "qlolite/webengine/kxwebenginebridge.h"

KxWebEngineBridge::KxWebEngineBridge(QObject* parent)
    : QObject(parent)
{
}

void KxWebEngineBridge::sendMessage(int kind, qint64 callId, const QString& function, const QString& payload)
{
    // JSON numbers are doubles: call ids are the page's own small counters.
    emit message(kind, static_cast<double>(callId), function, payload);
}

void KxWebEngineBridge::post(const QString& callText)
{
    emit callPosted(callText);
}

void KxWebEngineBridge::ready()
{
    emit pageReady();
}
