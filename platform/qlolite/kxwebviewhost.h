#pragma once

#include <QList>
#include <QPointer>
#include <QString>

class KxWebViewContainer;

// The registry of web views by page flag. GUI thread only; containers are not owned.
class KxWebViewHost {
public:
    static KxWebViewHost* instance();

    void addInstance(const QString& pageFlag, KxWebViewContainer* container, const QString& extra);
    // The living containers registered under pageFlag, oldest first.
    QList<KxWebViewContainer*> instances(const QString& pageFlag) const;

private:
    struct Entry {
        QString pageFlag;
        QPointer<KxWebViewContainer> container;
        QString extra;
    };
    QList<Entry> m_entries;
};
