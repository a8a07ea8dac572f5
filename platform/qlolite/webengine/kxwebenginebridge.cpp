#include "qlolite/webengine/kxwebenginebridge.h"

#include "qlolite/kxloggerlite.h"
#include "qlolite/webengine/kxwebenginebackend.h"

KxWebEngineBridge::KxWebEngineBridge(KxWebEngineBackend* backend)
    : m_backend(backend)
{
}

void KxWebEngineBridge::sendMessage(
    const QString& token, int kind, qint64 callId, const QString& function, const QString& payload)
{
    // JSON numbers are doubles: call ids are the page's own small counters.
    emit message(token, kind, static_cast<double>(callId), function, payload);
}

QVariantList KxWebEngineBridge::post(const QString& token, const QJsonArray& calls)
{
    return m_backend ? m_backend->answerCalls(token, calls) : QVariantList { token };
}

void KxWebEngineBridge::ready(const QString& token)
{
    if (m_backend)
        m_backend->documentReady(token);
}

void KxWebEngineBridge::gone(const QString& token)
{
    if (m_backend)
        m_backend->documentGone(token);
}

void KxWebEngineBridge::refused(const QString& token, const QString& method, const QString& reason)
{
    Q_UNUSED(token)
    KxLoggerLite::writeWarning(QStringLiteral("KxWebEngineBridge"),
        QStringLiteral("page refused call (%1): %2").arg(method.left(64), reason.left(256)));
}
