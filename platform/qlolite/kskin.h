#pragma once

#include <QObject>

// The suite's skin notifier; lives among the application object's children.
class KSkin : public QObject {
    Q_OBJECT
public:
    explicit KSkin(QObject* parent = nullptr);

    // Tells every listener that the skin changed.
    void notifySkinChanged();

signals:
    void skinChanged();
};
