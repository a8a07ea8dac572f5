#include "veskara/kveskapplication.h"

#include "veskara/kveskmainwindow.h"
#include "veskara/kveskprocesshost.h"

KVeskApplication::KVeskApplication(int& argc, char** argv)
    : KCoreApplication(argc, argv)
    , m_processHost(std::make_unique<KVeskProcessHost>())
{
}

KVeskApplication::~KVeskApplication() = default;

KVeskApplication* KVeskApplication::instance()
{
    return qobject_cast<KVeskApplication*>(QCoreApplication::instance());
}

KVeskProcessHost* KVeskApplication::processHost() const
{
    return m_processHostAvailable ? m_processHost.get() : nullptr;
}

KVeskMainWindow* KVeskApplication::currentMainWindow() const
{
    return m_currentMainWindow;
}

QList<KVeskMainWindow*> KVeskApplication::mainWindows() const
{
    QList<KVeskMainWindow*> windows;
    windows.reserve(m_mainWindows.size());
    for (const auto& window : m_mainWindows)
        windows.append(window.data());
    return windows;
}

void KVeskApplication::setProcessHostAvailable(bool available)
{
    m_processHostAvailable = available;
}

void KVeskApplication::setCurrentMainWindow(KVeskMainWindow* window)
{
    m_currentMainWindow = window;
}

void KVeskApplication::setMainWindows(const QList<KVeskMainWindow*>& windows)
{
    m_mainWindows.clear();
    for (auto* window : windows)
        m_mainWindows.append(window);
}
