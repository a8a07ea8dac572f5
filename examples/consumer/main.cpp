#include "base/kpivrautils.h"
#include "base/kpromise.h"

#include <QCoreApplication>

#include <cstdio>

using pivra::base::KPromise;

// Runs a two-stage chain on the event loop, then prints the store's "rmsp" value for an app.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int result = 1;
    KPromise::create([](KPromise::Continuation resolve, KPromise::Continuation) { resolve(); })
        ->then([&result](KPromise::Continuation resolve, KPromise::Continuation) {
            result = 0;
            resolve();
        })
        ->finally([] { QCoreApplication::quit(); })
        ->run();
    app.exec();
    std::printf("rmsp: %s\n", qPrintable(KPivraUtils::rmspValue(QStringLiteral("consumer"))));
    return result;
}
