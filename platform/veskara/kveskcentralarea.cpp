#include "veskara/kveskcentralarea.h"

#include "veskara/kveskpage.h"

KVeskCentralArea::KVeskCentralArea(QWidget* parent)
    : QWidget(parent)
{
}

KVeskCentralArea::~KVeskCentralArea() = default;

KVeskPage* KVeskCentralArea::currentPage() const
{
    return m_currentPage;
}

void KVeskCentralArea::setCurrentPage(KVeskPage* page)
{
    m_currentPage = page;
}
