#pragma once

#include <QList>
#include <QObject>
#include <QString>

// The host's app runner: the slot below is what other modules invoke, queued, to have the host run
// an app. This stand-in only records each request. GUI thread only.
class KVeskAppRunner : public QObject {
    Q_OBJECT
public:
    struct Run {
        QString appId;
        QString entry;
        QString params;
    };

    explicit KVeskAppRunner(QObject* parent = nullptr);
    ~KVeskAppRunner() override;

    // Every request received, in order.
    QList<Run> runs() const;
    void clearRuns();

public slots:
    void on_processHost_veskRunApp(const QString& appId, const QString& entry, const QString& params);

private:
    QList<Run> m_runs;
};
