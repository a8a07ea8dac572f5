#pragma once

#include "services/kpivracommonhttpaccess.h"

#include <QStringList>

// An exchange over a server-sent-event stream: while the reply runs, every "data:" line's remainder
// (leading blank and line end kept) is appended to the caller's list and signalled per read. Lines
// longer than the configured limit (read once, when the exchange is made) are dropped. An incomplete
// last line is kept as the exchange's body when the reply ends. The list must outlive the exchange.
class KHttpAccessSSEventsAccess : public KPivraCommonHttpAccess {
    Q_OBJECT
public:
    KHttpAccessSSEventsAccess(
        QStringList& events, QNetworkReply* reply, const QString& callback, const QString& type, int timeout);
    ~KHttpAccessSSEventsAccess() override;

signals:
    void ssEvent(QStringList events);

protected:
    QByteArray takeUnreadBody(QNetworkReply& reply) override;

private slots:
    void onSSEEvent();

private:
    QStringList* events;
    const qint64 m_maxLine;
    // Bytes read from the reply: [m_pendingStart, size) is the start of a line whose end has not come
    // yet; no line end lies before m_scanFrom. Without m_zeroHeld no zero byte is held.
    QByteArray m_pending;
    int m_pendingStart = 0;
    int m_scanFrom = 0;
    bool m_zeroHeld = false;
    bool m_skippingLongLine = false;
};
