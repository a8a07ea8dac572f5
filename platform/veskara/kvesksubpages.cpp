/*
 * Keeps guarded pointers, so destroyed sub-pages read as null.
 */
#include "veskara/kvesksubpages.h"

#include "veskara/kvesksubpage.h"

KVeskSubPages::KVeskSubPages(QObject* parent)
    : QObject(parent)
{
}

KVeskSubPages::~KVeskSubPages() = default;

QList<KVeskSubPage*> KVeskSubPages::subPages() const
{
    QList<KVeskSubPage*> result;
    // Null slots are skipped but stay stored, and a sub-page added twice is listed twice.
    for (const auto& subPage : m_subPages) {
        if (subPage)
            result.append(subPage);
    }
    return result;
}

void KVeskSubPages::addSubPage(KVeskSubPage* subPage)
{
    if (subPage)
        m_subPages.append(subPage);
}

KVeskSubPage* KVeskSubPages::currentSubPage() const
{
    return m_current;
}

void KVeskSubPages::setCurrentSubPage(KVeskSubPage* subPage)
{
    // Not checked against the list, so a sub-page never added can become current.
    m_current = subPage;
}
