// A 64 MB file put into the stand-in cloud by the cloud upload step (upload information, transfer and
// commit), against one plain access-manager POST of the same file to the same server's transfer
// address. The anchor's upload session is opened outside the timing; the step's three requests are
// all timed.
#include "coreapp/kdomainmgr.h"
#include "handlers/ugcresource/ugcservice/kugccloudresourceuploadaction.h"
#include "handlers/ugcresource/ugcservice/kxcloudfileproxyexlib.h"
#include "storestub/storestubcloud.h"
#include "storestub/storestubserver.h"
#include "support/testenvironment.h"
#include "support/ugctransferhosts.h"
#include "veskara/kveskapplication.h"

#include "benchratioreporter.h"
#include "benchwait.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

namespace {

// 67,108,864 bytes, which fits an int and divides evenly by 4, as the fill in main needs.
constexpr int kFileSize = 64 * 1024 * 1024;
// Two minutes for each single wait, not for the whole benchmark.
constexpr int kWaitMs = 120000;

// Points at the server on main's stack and is set before the benchmarks run.
storestub::StoreStubServer* g_server = nullptr;
QString g_path;

// Forgets the stored files and recorded requests, which hold every upload's bytes.
void forgetUploads()
{
    // Both benchmarks call this at the start of a round with the timer paused; otherwise each
    // round would add another 64 MB to what is held.
    g_server->cloud().reset();
    g_server->clearRequests();
}

void BM_UploadStep(benchmark::State& state)
{
    KxCloudFileProxyExLib proxy(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        forgetUploads();
        auto* step = new KUgcCloudResourceUploadAction(&proxy);
        auto record = std::make_shared<KUgcResourceInfo>();
        record->resType = KUgcEnum::TEMPLATE;
        record->localFilePath = g_path;
        record->size = kFileSize;
        step->setResInfo(record);
        // Two variables, because either outcome has to end the wait but only success may count: a
        // failure gives answers 1 and succeeded false. The callbacks hold references to these
        // locals of the round, and the step is deleted before they go.
        int answers = 0;
        bool succeeded = false;
        step->successCallback = [&](KUgcResourceInfo) { ++answers, succeeded = true; };
        step->failureCallback = [&](KUgcResourceInfo) { ++answers; };
        state.ResumeTiming();

        step->exec();
        // The result can be ignored: after a timeout succeeded is still false, so the check below
        // reports it like a failure.
        pivrabench::waitFor([&answers]() { return answers > 0; }, kWaitMs);

        state.PauseTiming();
        if (!succeeded)
            state.SkipWithError("the step did not upload the file");
        delete step;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
// Wall time, because the main thread spends much of a round waiting for events, which its CPU time
// would leave out.
BENCHMARK(BM_UploadStep)->Unit(benchmark::kMillisecond)->UseRealTime();

// Anchor: the file's bytes POSTed from the open file through a bare access manager.
void BM_PlainManagerPost(benchmark::State& state)
{
    QNetworkAccessManager manager;
    for (auto _ : state) {
        state.PauseTiming();
        forgetUploads();
        // Opens the upload session by hand, untimed. The answer's data object holds the transfer
        // address in "url" and the headers to send in "request.headers".
        QNetworkRequest infoRequest(QUrl(g_server->url(QStringLiteral("/proxy/tools/api/cloud/v2/upload"))));
        infoRequest.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        const QByteArray infoBody = QJsonDocument(
            QJsonObject { { "folder", "My Template" }, { "name", "bench.bin" }, { "size", kFileSize },
                { "sha256", "s" } }).toJson();
        std::unique_ptr<QNetworkReply> info(manager.post(infoRequest, infoBody));
        pivrabench::waitFor([&info]() { return info->isFinished(); }, kWaitMs);
        // An unusable answer yields empty objects rather than an exception; the POST then has no
        // address, and the check after it skips the benchmark with an error.
        const QJsonObject data = QJsonDocument::fromJson(info->readAll()).object().value("data").toObject();
        QNetworkRequest request(QUrl(data.value("url").toString()));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
        const QJsonObject headers = data.value("request").toObject().value("headers").toObject();
        for (auto it = headers.constBegin(); it != headers.constEnd(); ++it)
            request.setRawHeader(it.key().toUtf8(), it.value().toString().toUtf8());
        // The manager reads from the device while it sends, so the file must stay open until the
        // reply has finished. Being declared before the reply, it is also destroyed after it.
        QFile file(g_path);
        file.open(QIODevice::ReadOnly);
        state.ResumeTiming();

        std::unique_ptr<QNetworkReply> reply(manager.post(request, &file));
        pivrabench::waitFor([&reply]() { return reply->isFinished(); }, kWaitMs);

        state.PauseTiming();
        // A reply without a network error is not enough; the X-Object-Key header must be there
        // too.
        if (reply->error() != QNetworkReply::NoError || reply->rawHeader("X-Object-Key").isEmpty())
            state.SkipWithError("the plain POST did not upload the file");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_PlainManagerPost)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    pivratest::prepareProcessEnvironment();
    KVeskApplication app(argc, argv);
    pivratest::TestRoot root;
    pivratest::installStoreModules();
    storestub::StoreStubServer server;
    if (!server.start())
        return 1;
    g_server = &server;
    // Nothing handed to the step names a server, so the domain's address is pointed at the stub
    // here, before any benchmark runs.
    KDomainMgr::setDomainUrl(QStringLiteral("pivraapivym"), server.baseUrl());
    pivratest::setUgcTransferHosts({ QStringLiteral("127.0.0.1") });

    QTemporaryDir dir;
    g_path = dir.filePath(QStringLiteral("bench.bin"));
    {
        // The inner scope frees the 64 MB buffer and closes the file, which flushes it, before the
        // benchmarks open it by path. The fill writes 16,777,216 words, exactly the file's size.
        QByteArray bytes(kFileSize, Qt::Uninitialized);
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), kFileSize / 4);
        QFile file(g_path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != kFileSize)
            return 1;
    }

    benchmark::Initialize(&argc, argv);
    pivrabench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Neither benchmark sets repetitions, so by default the ratio compares single runs, not
    // medians.
    reporter.printRatio("BM_UploadStep", "BM_PlainManagerPost");
    benchmark::Shutdown();
    return 0;
}
