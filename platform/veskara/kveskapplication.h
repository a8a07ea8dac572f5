#pragma once

#include "coreapp/kcoreapplication.h"

#include <QList>
#include <QPointer>

#include <memory>

class KVeskAppRunner;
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

    // The host's app runner, which has the slot on_processHost_veskRunApp(const QString& appId,
    // const QString& entry, const QString& params) to be invoked queued; null without an
    // application or a runner. Owned by the application.
    static QObject* veskAppRunner();
    // The main window that object lies in (object itself or one of its parents), or null for a
    // null object or one outside every main window.
    static KVeskMainWindow* findRelativeVeskMainWindow(QObject* object);

    // Seams for tests and the demo host.
    void setProcessHostAvailable(bool available);
    void setCurrentMainWindow(KVeskMainWindow* window);
    void setMainWindows(const QList<KVeskMainWindow*>& windows);
    // The runner the application made itself (a recorder).
    KVeskAppRunner* ownAppRunner() const;
    // veskAppRunner() answers runner (not owned; null for none) until restoreAppRunner().
    void replaceAppRunner(QObject* runner);
    void restoreAppRunner();

private:
    std::unique_ptr<KVeskProcessHost> m_processHost;
    bool m_processHostAvailable = true;
    QPointer<KVeskMainWindow> m_currentMainWindow;
    QList<QPointer<KVeskMainWindow>> m_mainWindows;
    std::unique_ptr<KVeskAppRunner> m_appRunner;
    bool m_appRunnerReplaced = false;
    QPointer<QObject> m_replacementRunner;
};
