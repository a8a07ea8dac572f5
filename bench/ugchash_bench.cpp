// The three digests of a 256 MB upload, against each digest computed alone by OpenSSL over the same
// bytes in memory. The file is hashed once per upload while the three digests run side by side, so
// the anchor is the slowest single digest; the same digests of Qt's own hash are printed beside it.
#include "handlers/ugcresource/ugcservice/ugcutil.h"
#include "support/testenvironment.h"

#include "benchratioreporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// 268,435,456 bytes, still within int, which QByteArray sizes and the write check in main are
// compared with.
constexpr int kFileSize = 256 * 1024 * 1024;

// The file at g_path and g_data must hold the same bytes: one side hashes the file, the other the
// memory. main fills the array once and writes the file from it.
QString g_path;
QByteArray g_data;

void BM_GetFileMd5AndSha1(benchmark::State& state)
{
    for (auto _ : state) {
        // One call has to deliver all three digests, so a map of any other size counts as failure.
        // The digest values themselves are not compared with the other benchmarks' results.
        const QVariantMap digests = UGCUtil::getFileMd5AndSha1(g_path);
        if (digests.size() != 3)
            state.SkipWithError("no digests");
        benchmark::DoNotOptimize(digests);
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

void openSslDigest(benchmark::State& state, const EVP_MD* type)
{
    // EVP_MAX_MD_SIZE is the room for OpenSSL's largest digest, so one buffer serves every type
    // passed in.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        // Does init, update and final in one call and returns 0 on failure. The null engine
        // selects the default implementation.
        if (!EVP_Digest(g_data.constData(), size_t(g_data.size()), digest, &length, type, nullptr))
            state.SkipWithError("digest failed");
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

void BM_OpenSslMd5(benchmark::State& state)
{
    openSslDigest(state, EVP_md5());
}
void BM_OpenSslSha1(benchmark::State& state)
{
    openSslDigest(state, EVP_sha1());
}
void BM_OpenSslSha256(benchmark::State& state)
{
    openSslDigest(state, EVP_sha256());
}

void qtDigest(benchmark::State& state, QCryptographicHash::Algorithm algorithm)
{
    for (auto _ : state) {
        QByteArray digest = QCryptographicHash::hash(g_data, algorithm);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

void BM_QtMd5(benchmark::State& state)
{
    qtDigest(state, QCryptographicHash::Md5);
}
void BM_QtSha1(benchmark::State& state)
{
    qtDigest(state, QCryptographicHash::Sha1);
}
void BM_QtSha256(benchmark::State& state)
{
    qtDigest(state, QCryptographicHash::Sha256);
}

// One iteration in each of three repetitions means exactly three timed passes over the 256 MB,
// instead of a count the library picks. Times of 400, 410 and 900 ms give the median 410, so one
// disturbed pass does not shift the ratios. Wall time is needed where digests run side by side, as
// CPU time would not show the gain. The function name becomes the benchmark's name, and main looks
// the times up by it, so a rename must be made in both places.
#define PIVRA_HASH_BENCH(fn)                                                                                           \
    BENCHMARK(fn)                                                                                                      \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->UseRealTime()                                                                                                \
        ->Iterations(1)                                                                                                \
        ->Repetitions(3)                                                                                               \
        ->ReportAggregatesOnly(true)

PIVRA_HASH_BENCH(BM_GetFileMd5AndSha1);
PIVRA_HASH_BENCH(BM_OpenSslMd5);
PIVRA_HASH_BENCH(BM_OpenSslSha1);
PIVRA_HASH_BENCH(BM_OpenSslSha256);
PIVRA_HASH_BENCH(BM_QtMd5);
PIVRA_HASH_BENCH(BM_QtSha1);
PIVRA_HASH_BENCH(BM_QtSha256);

} // namespace

int main(int argc, char** argv)
{
    pivratest::prepareProcessEnvironment();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    g_path = QDir(dir.path()).filePath(QStringLiteral("upload.bin"));
    g_data = QByteArray(kFileSize, Qt::Uninitialized);
    // A fixed seed, so each run hashes the same bytes. The fill covers 67,108,864 words and leaves
    // nothing uninitialized.
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32*>(g_data.data()), kFileSize / int(sizeof(quint32)));
    {
        // The scope closes the file, and so flushes it, before it is hashed by path. A short write
        // counts as failure, since the two sides would then hash different amounts.
        QFile file(g_path);
        if (!file.open(QIODevice::WriteOnly) || file.write(g_data) != kFileSize) {
            std::fprintf(stderr, "could not write the file\n");
            return 1;
        }
    }

    benchmark::Initialize(&argc, argv);
    pivrabench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The times are already held in the reporter, so the file can go before the ratios are worked
    // out.
    QFile::remove(g_path);

    const auto& m = reporter;
    const double ours = m.time("BM_GetFileMd5AndSha1");
    // With 400, 300 and 700 ms the slowest is 700 and the sum 1400; file digests taking 770 ms
    // then print 1.10 and 0.55. A benchmark left out by a filter counts as 0, so it drops out of
    // the maximum but also makes the sum smaller.
    const double sslSlowest
        = std::max({ m.time("BM_OpenSslMd5"), m.time("BM_OpenSslSha1"), m.time("BM_OpenSslSha256") });
    const double sslSum = m.time("BM_OpenSslMd5") + m.time("BM_OpenSslSha1") + m.time("BM_OpenSslSha256");
    const double qtSlowest = std::max({ m.time("BM_QtMd5"), m.time("BM_QtSha1"), m.time("BM_QtSha256") });
    // A slowest time above 0 means the sum is above 0 as well, so this one check guards both
    // divisions.
    if (ours > 0 && sslSlowest > 0) {
        std::printf("ratio file digests / slowest OpenSSL digest (medians): %.2f\n", ours / sslSlowest);
        std::printf("ratio file digests / three OpenSSL digests one after another: %.2f\n", ours / sslSum);
    }
    // Checked apart from OpenSSL, so a filtered run still prints the ratio it has times for.
    if (ours > 0 && qtSlowest > 0)
        std::printf("ratio file digests / slowest Qt digest in memory: %.2f\n", ours / qtSlowest);
    return 0;
}
