#pragma once

#include <QObject>

// Tells the watchers of one module group of a change of its combined configuration.
class StubFpcNotifier : public QObject {
    Q_OBJECT
public:
    // The notifier of a group, made on first use; lives as long as the module.
    static StubFpcNotifier* forGroup(int groupId);

signals:
    void fpcCombConfigChanged(qint64 value, qint64 groupId);
};
