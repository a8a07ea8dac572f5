// One page call through the call frame (parse, find the slot, invoke, write the answer) against
// the plain tools for the same work: Qt's JSON parser and writer and a direct slot call.
#include "benchratioreporter.h"

#include "control/webviewcontrol.h"
#include "qlolite/kxcommonjsapi.h"
#include "qlolite/kxwebviewcontainer.h"
#include "qlolite/kxwebviewjscontext.h"
#include "support/testenvironment.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <string>

namespace {

// An argument object of about size bytes of JSON: short texts and numbers, as pages send.
QString callText(int size)
{
    QString items;
    for (int i = 0; items.size() < size; ++i) {
        if (i)
            items += QLatin1Char(',');
        items += QStringLiteral("\"key%1\":{\"name\":\"item %1 \\u00e9\",\"n\":%1,\"on\":true}").arg(i);
    }
    return QStringLiteral("{\"method\":\"echo\",\"params\":{%1},\"id\":12,\"callback\":\"app.onDone\"}").arg(items);
}

// A call carrying one text of about size bytes (a document or a picture as text), as pages send.
QString textCallText(int size)
{
    QString data;
    while (data.size() < size)
        data += QStringLiteral("Line of a page's document text, caf\\u00e9 or caf\u00e9 and \\\"quotes\\\"\\n");
    return QStringLiteral("{\"method\":\"echo\",\"params\":{\"name\":\"report.txt\",\"data\":\"%1\"},"
                          "\"id\":12,\"callback\":\"app.onDone\"}")
        .arg(data);
}

class BenchApi : public qlolite::KxCommonJsApi {
    Q_OBJECT
public:
    using qlolite::KxCommonJsApi::KxCommonJsApi;
    QWidget* widgetParent() override { return nullptr; }

public slots:
    void echo(KxWebViewJSContext& ctx)
    {
        ctx.result()["callstatus"] = "ok";
        ctx.result()["count"] = static_cast<int>(ctx.params().size());
    }
};

// The plain tool's slot: reads the same arguments as a Qt JSON object.
class PlainObject : public QObject {
    Q_OBJECT
public slots:
    QJsonObject echo(const QJsonObject& params)
    {
        return QJsonObject { { "callstatus", "ok" }, { "count", params.size() } };
    }
};

using CallText = QString (*)(int);

void frameDispatch(benchmark::State& state, CallText make, int size)
{
    KxWebViewContainer container;
    BenchApi api(&container);
    const QString text = make(size);
    qint64 answered = 0;
    QObject::connect(&container, &KxWebViewContainer::pageMessageSent,
        [&answered](const KxPageMessage& message) { answered += message.payload.size(); });
    for (auto _ : state)
        container.postFromPage(text, 12);
    if (answered == 0)
        state.SkipWithError("no answer");
    state.SetBytesProcessed(state.iterations() * text.size());
}

// Anchor: Qt's parser, a slot found by name and invoked, Qt's writer.
void plainQtDispatch(benchmark::State& state, CallText make, int size)
{
    PlainObject object;
    const QString text = make(size);
    for (auto _ : state) {
        const QJsonObject call = QJsonDocument::fromJson(text.toUtf8()).object();
        QJsonObject answer;
        QMetaObject::invokeMethod(&object, call.value(QStringLiteral("method")).toString().toLatin1().constData(),
            Qt::DirectConnection, Q_RETURN_ARG(QJsonObject, answer),
            Q_ARG(QJsonObject, call.value(QStringLiteral("params")).toObject()));
        benchmark::DoNotOptimize(QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

} // namespace

int main(int argc, char** argv)
{
    pivratest::prepareProcessEnvironment();
    // Nothing is kept of what is answered, as in the product.
    control::setPageMessageHistoryLimit(0);
    QApplication app(argc, argv);
    // Many small values (the tree is most of the work) and one long text (the decoding is).
    const struct {
        const char* name;
        CallText make;
        int size;
    } shapes[] = { { "1K", callText, 1024 }, { "100K", callText, 100 * 1024 }, { "Text1K", textCallText, 1024 },
        { "Text100K", textCallText, 100 * 1024 } };
    for (const auto& shape : shapes) {
        benchmark::RegisterBenchmark(
            ("BM_FrameDispatch" + std::string(shape.name)).c_str(), frameDispatch, shape.make, shape.size)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(
            ("BM_PlainQtDispatch" + std::string(shape.name)).c_str(), plainQtDispatch, shape.make, shape.size)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    pivrabench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& shape : shapes)
        reporter.printRatio(("BM_FrameDispatch" + std::string(shape.name)).c_str(),
            ("BM_PlainQtDispatch" + std::string(shape.name)).c_str());
    return 0;
}

#include "dispatch_bench.moc"
