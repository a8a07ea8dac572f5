#include "support/testenvironment.h"

#include "base/ktesthooks.h"
#include "control/resetall.h"
#include "control/webviewcontrol.h"
#include "plax/kpluginssettings.h"
#include "plax/plaxdirs.h"
#include "qlolite/kxwebviewcontainer.h"
#include "storestub/httpexchangeendpoints.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cstdio>

namespace pivratest {

void prepareProcessEnvironment()
{
    // Offscreen unless the caller chose a platform.
    KxWebViewContainer::prepareProcessEnvironment(qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"));
    // Tests read what containers sent to their pages; a bound keeps long runs flat.
    control::setPageMessageHistoryLimit(20000);
}

TestRoot::TestRoot()
    : m_previous(qgetenv("PIVRA_ROOT"))
{
    qputenv("PIVRA_ROOT", m_dir.path().toLocal8Bit());
    qputenv("HOME", (m_dir.path() + QStringLiteral("/home")).toLocal8Bit());
    QDir().mkpath(m_dir.path() + QStringLiteral("/home/Desktop"));
}

TestRoot::~TestRoot()
{
    if (m_previous.isEmpty())
        qunsetenv("PIVRA_ROOT");
    else
        qputenv("PIVRA_ROOT", m_previous);
}

QString TestRoot::path() const
{
    return m_dir.path();
}

void resetProcessState()
{
    control::resetAll();
    pivra::testhooks::resetProcessState();
    pivra::testhooks::setNow({});
    pivra::testhooks::setFreeBytes({});
}

void settleAfterCase()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

namespace {

QString pluginFile(const QString& moduleName)
{
    const QString folder = plax::pluginconfig::getPluginPath(moduleName, QString());
    QDir().mkpath(folder);
    return QDir(folder).absoluteFilePath(plax::getLibFileName(moduleName));
}

QString moduleNameOfVariant(const QString& variant)
{
    const int underscore = variant.indexOf(QLatin1Char('_'));
    return underscore < 0 ? variant : variant.left(underscore);
}

} // namespace

bool installModule(const QString& variant)
{
    const QString moduleName = moduleNameOfVariant(variant);
    const QString source
        = QStringLiteral(PIVRA_MODULE_OUTPUT_DIR "/%1/%2").arg(variant, plax::getLibFileName(moduleName));
    if (!QFileInfo::exists(source))
        return false;
    // A new file under the name, never the loaded one rewritten in place: a module mapped by an
    // earlier case must stay intact.
    const QString target = pluginFile(moduleName);
    const QString staged = target + QStringLiteral(".staged");
    QFile::remove(staged);
    if (!QFile::copy(source, staged))
        return false;
    return std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(target).constData()) == 0;
}

void removeModule(const QString& moduleName)
{
    QFile::remove(pluginFile(moduleName));
}

void installBrokenModule(const QString& moduleName)
{
    // Unlinked first, so a loaded module's pages are not truncated under it.
    const QString target = pluginFile(moduleName);
    QFile::remove(target);
    QFile file(target);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write("this is not a shared library\n");
}

bool installStoreModules()
{
    return installModule(QStringLiteral("kpivrabase")) && installModule(QStringLiteral("kpivracorelite"))
        && installModule(QStringLiteral("zantheril"));
}

bool useFixtureEncryptionKeys(const QByteArray& iv)
{
    QFile privateKey(QStringLiteral(PIVRA_SOURCE_DIR "/tests/services/fixtures/encryptapi_private.pem"));
    QFile publicKey(QStringLiteral(PIVRA_SOURCE_DIR "/tests/services/fixtures/encryptapi_public.txt"));
    if (!privateKey.open(QIODevice::ReadOnly) || !publicKey.open(QIODevice::ReadOnly))
        return false;
    storestub::setEncryptApiKeys(privateKey.readAll(), iv);
    plax::KPluginsSettings settings;
    settings.beginGroup(QStringLiteral("kpivracommon"));
    settings.setValue(QStringLiteral("encryptPublicKey"), QString::fromLatin1(publicKey.readAll()).trimmed());
    settings.endGroup();
    settings.sync();
    return true;
}

QString artifactDir()
{
    const QString dir = QStringLiteral(PIVRA_TEST_ARTIFACT_DIR);
    QDir().mkpath(dir);
    return dir;
}

QList<KxPageMessage> callbacksTo(const KxWebViewContainer& container, const QString& function)
{
    QList<KxPageMessage> found;
    for (const KxPageMessage& message : container.pageCallbacks()) {
        if (message.function == function)
            found << message;
    }
    return found;
}

bool waitFor(const std::function<bool()>& predicate, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!predicate()) {
        if (deadline.hasExpired())
            return predicate();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

} // namespace pivratest
