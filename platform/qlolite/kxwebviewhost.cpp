/*
 * Lists web view containers by page flag for the whole process; adding sweeps out dead entries,
 * and lookup skips those that died since.
 */
#include "qlolite/kxwebviewhost.h"

#include "qlolite/kxwebviewcontainer.h"

KxWebViewHost* KxWebViewHost::instance()
{
    static KxWebViewHost host;
    return &host;
}

void KxWebViewHost::addInstance(const QString& pageFlag, KxWebViewContainer* container, const QString& extra)
{
    if (!container)
        return;
    // Running backwards keeps the remaining indexes valid after a removal. A container added again
    // moves to its new flag, at the end.
    for (int i = m_entries.size() - 1; i >= 0; --i) {
        if (!m_entries[i].container || m_entries[i].container == container)
            m_entries.removeAt(i);
    }
    m_entries.append({ pageFlag, container, extra });
}

QList<KxWebViewContainer*> KxWebViewHost::instances(const QString& pageFlag) const
{
    QList<KxWebViewContainer*> found;
    for (const Entry& entry : m_entries) {
        if (entry.container && entry.pageFlag == pageFlag)
            found.append(entry.container);
    }
    return found;
}
