#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

// What the stand-ins were asked: log lines and telemetry events, in order. Thread-safe.
namespace control {

struct LogLine {
    QString level; // "info", "warning" or "error"
    QString tag;
    QString text;
};

struct TelemetryEvent {
    QString name;
    QMap<QString, QString> params;
    unsigned first = 0;
    unsigned second = 0;
    int probability = 0;
    bool flag = false;
    bool hasFlag = false; // posted through the overload that takes the flag
};

void appendLog(const LogLine& line);
QList<LogLine> logLines();
// Lines whose tag is tag (any tag when empty) and whose text contains part.
QList<LogLine> findLogLines(const QString& tag, const QString& part = QString());
void clearLog();

void appendEvent(const TelemetryEvent& event);
QList<TelemetryEvent> events();
QList<TelemetryEvent> eventsNamed(const QString& name);
void clearEvents();
// With the poster switched off, KDcInfoC::instance() is null.
void setTelemetryPosterAvailable(bool available);
bool telemetryPosterAvailable();

// Forget everything recorded (log, events).
void clearRecords();

} // namespace control
