// Posts any text to an API object as a page's call: every call must get exactly one immediate
// answer, under the id the page gave it beside the text, and nothing may unwind or leak.
#include "fuzzsupport.h"

#include "control/recorder.h"
#include "control/webviewcontrol.h"
#include "qlolite/kxcommonjsapi.h"
#include "qlolite/kxwebviewcontainer.h"
#include "qlolite/kxwebviewjscontext.h"

#include <QApplication>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Slots that read their arguments as careless slots do.
class FuzzApi : public qlolite::KxCommonJsApi {
    Q_OBJECT
public:
    using qlolite::KxCommonJsApi::KxCommonJsApi;
    QWidget* widgetParent() override { return nullptr; }

public slots:
    void echo(KxWebViewJSContext& ctx) { ctx.result()["echo"] = ctx.params(); }
    void strict(KxWebViewJSContext& ctx)
    {
        ctx.result()["n"] = ctx.params()["n"].asInt();
        ctx.result()["s"] = ctx.params()["s"].asString();
        ctx.result()["deep"] = ctx.params()["a"]["b"];
    }
    void args(KxWebViewJSContext& ctx) { setResult(ctx, parseContextArgs(ctx)); }
};

struct Host {
    std::unique_ptr<QApplication> app;
    std::unique_ptr<KxWebViewContainer> container;
    FuzzApi* api = nullptr;
    int answers = 0;
    qint64 answeredId = -2;
};

Host* host = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    control::setPageMessageHistoryLimit(0);
    host = new Host;
    host->app.reset(new QApplication(*argc, *argv));
    host->container.reset(new KxWebViewContainer);
    host->api = new FuzzApi(host->container.get());
    QObject::connect(host->container.get(), &KxWebViewContainer::pageMessageSent, [](const KxPageMessage& message) {
        if (message.kind == KxPageMessage::Result) {
            ++host->answers;
            host->answeredId = message.callId;
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Texts of odd length come with an id beside them, the others without.
    const qint64 givenId = (size & 1) ? static_cast<qint64>(size) : -1;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    host->answers = 0;
    host->container->postFromPage(text, givenId);
    if (host->answers != 1)
        abort();
    if (givenId >= 0 && host->answeredId != givenId)
        abort();
    // The stand-in logger keeps every line; refusals are logged.
    control::clearLog();
    return 0;
}

#include "dispatch_fuzz.moc"
