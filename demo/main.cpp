#include "demoenvironment.h"
#include "demostoreapi.h"

#include "qlolite/kxwebviewcontainer.h"
#include "qlolite/webengine/kxwebenginebackend.h"
#include "storestub/storestubserver.h"
#include "veskara/kveskapplication.h"
#include "veskara/kveskmainwindow.h"
#include "veskara/kveskvympage.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kScenarioTimeoutMs = 60000;
constexpr int kPrintedLength = 400;

void print(const QString& line)
{
    const QString shown = line.size() > kPrintedLength ? line.left(kPrintedLength) + QStringLiteral(" ...") : line;
    std::printf("%s\n", qPrintable(shown));
    std::fflush(stdout);
}

QString describe(const KxPageMessage& message)
{
    switch (message.kind) {
    case KxPageMessage::Result:
        return QStringLiteral("page <  result #%1 %2").arg(message.callId).arg(message.payload);
    case KxPageMessage::Callback:
        return QStringLiteral("page <  callback %1 %2").arg(message.function, message.payload);
    case KxPageMessage::RawCallback:
        return QStringLiteral("page <  raw callback %1 %2").arg(message.function, message.payload);
    case KxPageMessage::Published:
        return QStringLiteral("page <  published #%1 to %2 %3")
            .arg(message.callId)
            .arg(message.function.isEmpty() ? QStringLiteral("(none)") : message.function, message.payload);
    }
    return QString();
}

bool hasOption(int argc, char** argv, const char* option)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], option) == 0)
            return true;
    }
    return false;
}

} // namespace

// The demo host: the stand-in store server serves the demo store page, which is shown in the real
// browser engine with a demo API object bound; every call and every message to the page is printed.
int main(int argc, char** argv)
{
    // The engine reads its environment when the application object is made.
    const bool headless = hasOption(argc, argv, "--headless");
    demoenvironment::prepareProcess(headless);
    QTemporaryDir root;
    if (!root.isValid()) {
        std::fprintf(stderr, "cannot make a root folder\n");
        return 1;
    }
    qputenv("PIVRA_ROOT", root.path().toLocal8Bit());

    KVeskApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The demo store page in the real browser engine."));
    parser.addHelpOption();
    parser.addOption({ QStringLiteral("headless"),
        QStringLiteral("Run the page's scripted scenario offscreen and exit with its outcome.") });
    parser.addOption({ QStringLiteral("screenshot"),
        QStringLiteral("Save a picture of the window when the scenario ends."), QStringLiteral("file") });
    parser.process(app);
    const QString screenshot = parser.value(QStringLiteral("screenshot"));

    print(QStringLiteral("root folder %1").arg(root.path()));
    const QStringList missing = demoenvironment::installModules();
    if (!missing.isEmpty())
        print(QStringLiteral("modules not built: %1").arg(missing.join(QStringLiteral(", "))));

    storestub::StoreStubServer server;
    if (!server.mount(QStringLiteral("/demo"), QStringLiteral(PIVRA_DEMO_PAGE_DIR)) || !server.start()) {
        std::fprintf(stderr, "cannot start the stand-in store server on 127.0.0.1\n");
        return 1;
    }
    print(QStringLiteral("stand-in store server at %1").arg(server.baseUrl()));
    demoenvironment::pointDomainsAt(server.baseUrl());
    demoenvironment::scriptTemplateResources(server.baseUrl());

    KxWebEngineBackend::install();
    KxWebViewContainer window;
    window.setWindowTitle(QStringLiteral("pivra demo store"));
    window.resize(1000, 720);
    auto* api = new DemoStoreApi(&window);
    api->init();
    const std::unique_ptr<KVeskMainWindow> hostWindow = demoenvironment::prepareLiteHost(server.baseUrl(), api);
    const QString demoPicture = demoenvironment::prepareUgc(server, api);
    if (headless)
        demoenvironment::answerFileDialogs(demoPicture, &window);
    else
        print(QStringLiteral("pick %1 in the file dialog of the UGC steps").arg(demoPicture));
    for (KVeskVymPage* page : hostWindow->findChildren<KVeskVymPage*>()) {
        QObject::connect(page, &KVeskVymPage::appcenterMsgReceived, [](const QMap<QString, QString>& message) {
            QStringList items;
            for (auto it = message.cbegin(); it != message.cend(); ++it)
                items << it.key() + QLatin1Char('=') + it.value();
            print(QStringLiteral("host  < document page message %1").arg(items.join(QLatin1Char(' '))));
        });
    }

    QObject::connect(&window, &KxWebViewContainer::pageCallReceived,
        [](const QString& callText) { print(QStringLiteral("page  > %1").arg(callText)); });
    QObject::connect(
        &window, &KxWebViewContainer::pageMessageSent, [](const KxPageMessage& message) { print(describe(message)); });

    auto finish = [&](int code) {
        if (!screenshot.isEmpty()) {
            // Lets the page paint its last results first.
            QTimer::singleShot(500, &window, [&window, screenshot, code] {
                QDir().mkpath(QFileInfo(screenshot).absolutePath());
                print(window.grab().save(screenshot) ? QStringLiteral("screenshot %1").arg(screenshot)
                                                     : QStringLiteral("cannot save %1").arg(screenshot));
                if (code >= 0)
                    QCoreApplication::exit(code);
            });
        } else if (code >= 0) {
            QCoreApplication::exit(code);
        }
    };

    if (auto* engine = dynamic_cast<KxWebEngineBackend*>(window.backend())) {
        QObject::connect(engine, &KxWebEngineBackend::loadFinished, [&, engine](bool ok) {
            print(QStringLiteral("page loaded %1: %2")
                      .arg(ok ? QStringLiteral("ok") : QStringLiteral("FAILED"), engine->currentUrl().toString()));
            if (!ok && headless)
                QCoreApplication::exit(1);
        });
    }
    // Queued, so that the summary follows the printed answer of the last call.
    QObject::connect(
        api, &DemoStoreApi::scenarioFinished, &app,
        [&](bool ok, const QStringList& failures) {
            print(QStringLiteral("scenario %1").arg(ok ? QStringLiteral("passed") : QStringLiteral("FAILED")));
            for (const QString& failure : failures)
                print(QStringLiteral("  failed: %1").arg(failure));
            finish(headless ? (ok ? 0 : 1) : -1);
        },
        Qt::QueuedConnection);
    if (headless) {
        QTimer::singleShot(kScenarioTimeoutMs, &app, [] {
            print(QStringLiteral("scenario did not end within %1 s").arg(kScenarioTimeoutMs / 1000));
            QCoreApplication::exit(1);
        });
    }

    // Ctrl+C ends the event loop, so that the root folder and the server are cleaned up.
    std::signal(SIGINT, [](int) { QCoreApplication::quit(); });
    std::signal(SIGTERM, [](int) { QCoreApplication::quit(); });
    window.show();
    window.loadURL(QUrl(
        server.url(headless ? QStringLiteral("/demo/index.html?scenario=run") : QStringLiteral("/demo/index.html"))));
    return app.exec();
}
