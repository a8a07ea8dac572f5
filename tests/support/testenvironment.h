#pragma once

#include "qlolite/kxpagemessage.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <functional>

class KxWebViewContainer;

namespace pivratest {

// Sets what Qt and the browser engine need before the application object exists (offscreen
// platform when no display is set, software rendering, the engine's sandbox off only for root).
void prepareProcessEnvironment();

// A fresh root folder for the stand-ins (PIVRA_ROOT) for the life of the object; the previous
// root comes back afterwards.
class TestRoot {
public:
    TestRoot();
    ~TestRoot();
    QString path() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

// Forgets what an earlier case left in this process: the stand-ins' state, the library's
// process-wide caches and the test clock.
void resetProcessState();
// Lets objects deleted later by the last case go before the next one starts.
void settleAfterCase();

// Copies a built stand-in module (variant "kpivrabase", "kpivrabase_nonetwork", "kpivracorelite",
// "zantheril") into the plug-in folder under its library file name. False when it is missing.
bool installModule(const QString& variant);
// Removes a module's library file from the plug-in folder.
void removeModule(const QString& moduleName);
// Writes bytes that are no library under the module's library file name.
void installBrokenModule(const QString& moduleName);
// The three usual modules.
bool installStoreModules();

// Pairs the library's encryption setting with the stand-in server: the server gets the fixture
// private key (and iv, which may be empty), the setting "encryptPublicKey" its public half.
bool useFixtureEncryptionKeys(const QByteArray& iv);

// A folder for images and files a person may look at after a test run.
QString artifactDir();

// The callbacks the container delivered to the page function of that name, in order.
QList<KxPageMessage> callbacksTo(const KxWebViewContainer& container, const QString& function);

// Runs the event loop until predicate is true or timeoutMs pass; the predicate's last answer.
bool waitFor(const std::function<bool()>& predicate, int timeoutMs = 5000);

} // namespace pivratest
