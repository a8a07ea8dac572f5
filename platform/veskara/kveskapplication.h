#pragma once

#include "coreapp/kcoreapplication.h"

#include <QList>
#include <QPointer>

#include <memory>

class KVeskMainWindow;
class KVeskProcessHost;

// The host framework's application object; the same instance serves as the suite's application.
// GUI thread only. Main windows are not owned; a window that is deleted turns into a null entry of
// mainWindows().
class KVeskApplication : public KCoreApplication {
    Q_OBJECT
public:
    KVeskApplication(int& argc, char** argv);
    ~KVeskApplication() override;

    // The application object when it is a KVeskApplication, else null.
    static KVeskApplication* instance();

    // The link to the host's service process, or null when there is none.
    KVeskProcessHost* processHost() const;

    // The main window the user works in, or null. It need not be one of mainWindows().
    virtual KVeskMainWindow* currentMainWindow() const;
    // Every main window in order; entries may be null.
    virtual QList<KVeskMainWindow*> mainWindows() const;

    // Seams for tests and the demo host.
    void setProcessHostAvailable(bool available);
    void setCurrentMainWindow(KVeskMainWindow* window);
    void setMainWindows(const QList<KVeskMainWindow*>& windows);

private:
    std::unique_ptr<KVeskProcessHost> m_processHost;
    bool m_processHostAvailable = true;
    QPointer<KVeskMainWindow> m_currentMainWindow;
    QList<QPointer<KVeskMainWindow>> m_mainWindows;
};
