#include "control/recorder.h"

#include <QMutex>
#include <QMutexLocker>

namespace control {
namespace {

struct Records {
    QMutex mutex;
    QList<LogLine> log;
    QList<TelemetryEvent> events;
    bool posterAvailable = true;
};

Records& records()
{
    static Records r;
    return r;
}

} // namespace

void appendLog(const LogLine& line)
{
    QMutexLocker lock(&records().mutex);
    records().log.append(line);
}

QList<LogLine> logLines()
{
    QMutexLocker lock(&records().mutex);
    return records().log;
}

QList<LogLine> findLogLines(const QString& tag, const QString& part)
{
    QList<LogLine> found;
    for (const LogLine& line : logLines()) {
        if ((tag.isEmpty() || line.tag == tag) && line.text.contains(part))
            found.append(line);
    }
    return found;
}

void clearLog()
{
    QMutexLocker lock(&records().mutex);
    records().log.clear();
}

void appendEvent(const TelemetryEvent& event)
{
    QMutexLocker lock(&records().mutex);
    records().events.append(event);
}

QList<TelemetryEvent> events()
{
    QMutexLocker lock(&records().mutex);
    return records().events;
}

QList<TelemetryEvent> eventsNamed(const QString& name)
{
    QList<TelemetryEvent> found;
    for (const TelemetryEvent& e : events()) {
        if (e.name == name)
            found.append(e);
    }
    return found;
}

void clearEvents()
{
    QMutexLocker lock(&records().mutex);
    records().events.clear();
}

void setTelemetryPosterAvailable(bool available)
{
    QMutexLocker lock(&records().mutex);
    records().posterAvailable = available;
}

bool telemetryPosterAvailable()
{
    QMutexLocker lock(&records().mutex);
    return records().posterAvailable;
}

void clearRecords()
{
    clearLog();
    clearEvents();
}

} // namespace control
