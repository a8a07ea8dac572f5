#include "storestub/storestubserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>

// The stand-in store server as a program: serves until it is stopped.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({ QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: a free one)."),
        QStringLiteral("port"), QStringLiteral("0") });
    parser.addOption({ QStringLiteral("mount"), QStringLiteral("Serve folder as /demo."), QStringLiteral("folder") });
    parser.process(app);

    storestub::StoreStubServer server;
    if (parser.isSet(QStringLiteral("mount")))
        server.mount(QStringLiteral("/demo"), parser.value(QStringLiteral("mount")));
    if (!server.start(parser.value(QStringLiteral("port")).toInt())) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::printf("listening on %s\n", qPrintable(server.baseUrl()));
    std::fflush(stdout);
    std::signal(SIGTERM, [](int) { QCoreApplication::quit(); });
    std::signal(SIGINT, [](int) { QCoreApplication::quit(); });
    return app.exec();
}
