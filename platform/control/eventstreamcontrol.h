#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

// What the kpivrabase stand-in's event streams were asked, in order. Thread-safe.
//
// The stand-in sends its receiver one map per batch of "data:" lines read from the stream:
// {"session_id": id, "data": [remainders of the lines, line end removed]}, and one last map when the
// stream ends by itself: {"session_id": id, "end": true, "error_code": Qt network error, "status": HTTP status}.
namespace control {

struct EventStreamOpen {
    QString sessionId;
    QUrl url;
    QVariantMap args;
    int method = 0;
    int timeoutMs = 0;
};

void recordEventStreamOpen(const EventStreamOpen& open);
QList<EventStreamOpen> eventStreamOpens();
void recordEventStreamClose(const QString& sessionId);
QStringList eventStreamCloses();
void clearEventStreams();
// Streams the stand-in keeps now: open ones, and ended ones whose last batch nobody has read yet.
void setHeldEventStreams(int count);
int heldEventStreams();

} // namespace control
