/*
 * Creates both parts as child widgets and tracks them through guarded pointers.
 */
#include "veskara/kveskmainwindow.h"

#include "veskara/kveskcentralarea.h"
#include "veskara/kvesktabbar.h"

KVeskMainWindow::KVeskMainWindow(QWidget* parent)
    : QWidget(parent)
    , m_tabBar(new KVeskTabBar(this))
    , m_centralArea(new KVeskCentralArea(this))
{
}

KVeskMainWindow::~KVeskMainWindow() = default;

KVeskTabBar* KVeskMainWindow::tabBar() const
{
    return m_tabBar;
}

KVeskCentralArea* KVeskMainWindow::centralArea() const
{
    return m_centralArea;
}

int KVeskMainWindow::headerbarType() const
{
    return m_headerbarType;
}

void KVeskMainWindow::setHeaderbarType(int type)
{
    m_headerbarType = type;
}

void KVeskMainWindow::removeTabBar()
{
    // Deleting the widget clears the QPointer, so tabBar() then returns null and a second call
    // deletes null, which does nothing.
    delete m_tabBar;
}

void KVeskMainWindow::removeCentralArea()
{
    delete m_centralArea;
}
