// Rewriting the custom properties of a 20 MB document package, against a plain copy of the same
// file: the writer reads the package once and copies the unchanged entries as they are stored.
#include "services/kcustompropshelper.h"
#include "support/ooxmltestpackage.h"
#include "support/testenvironment.h"

#include "benchratioreporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Both paths stay empty until main sets them, which it does before any benchmark runs.
QString g_source;
QString g_copy;

// A word-processing package with a custom part and 20 MB of incompressible media.
bool writeLargePackage(const QString& path)
{
    QByteArray media(20 * 1024 * 1024, Qt::Uninitialized);
    // The fixed seed gives the same bytes on each run, so results of separate runs compare. 20 MB
    // is 5,242,880 whole quint32 words, so the fill leaves no uninitialized tail.
    QRandomGenerator generator(42);
    generator.fillRange(reinterpret_cast<quint32*>(media.data()), media.size() / int(sizeof(quint32)));
    packagetest::Entries entries = packagetest::makePackage(
        packagetest::Kind::WordProcessing, { { QStringLiteral("origin"), 2, QStringLiteral("bench") } });
    packagetest::setEntry(entries, QStringLiteral("word/media/image1.bin"), media);
    return packagetest::writePackage(path, entries);
}

void BM_PlainCopy(benchmark::State& state)
{
    const std::filesystem::path source = g_source.toStdString();
    const std::filesystem::path target = g_copy.toStdString();
    for (auto _ : state) {
        // Both programs write a new file, so neither pays for truncating an old one.
        state.PauseTiming();
        // Passing an error_code keeps remove from throwing, and a target that is not there yet, as
        // in the first round, is no error. The removal is also needed for correctness: copy_file
        // without an overwrite option fails when the target exists.
        std::error_code error;
        std::filesystem::remove(target, error);
        state.ResumeTiming();
        if (!std::filesystem::copy_file(source, target, error))
            state.SkipWithError("copy failed");
    }
}

void BM_RewriteCustomProps(benchmark::State& state)
{
    const QFileInfo source(g_source);
    // For <dir>/large.docx this is <dir>/custom/large.docx. The folder name must match the
    // "custom" passed to the helper, or the file removed before each round is not the one meant.
    const QString output = source.absolutePath() + QStringLiteral("/custom/") + source.fileName();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(output);
        // The round number makes the values differ each time (1, then 2), while "origin" is a name
        // the package already carries, with the value "bench".
        const QHash<QString, QString> props = { { QStringLiteral("round"), QString::number(++round) },
            { QStringLiteral("origin"), QStringLiteral("rewritten") } };
        state.ResumeTiming();
        QEventLoop loop;
        bool succeeded = false;
        kpivra::KCustomPropsHelper::asyncModifyCustomProps(
            g_source, QStringLiteral("custom"), props,
            [&](const QString&, const QString&) {
                succeeded = true;
                loop.quit();
            },
            [&](const QString&, const kpivra::KModifyCustomPropsErrorInfo&) { loop.quit(); }, 60000);
        // Blocks until one of the two callbacks quits the loop. They capture loop and succeeded by
        // reference, so both must outlive the wait; a failure quits too and leaves succeeded
        // false.
        loop.exec();
        if (!succeeded)
            state.SkipWithError("rewrite failed");
    }
}

// With five repetitions reported as aggregates only, the ratio rests on the medians.
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RewriteCustomProps)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    pivratest::prepareProcessEnvironment();
    QCoreApplication app(argc, argv);
    pivratest::TestRoot root;
    QTemporaryDir dir;
    g_source = QDir(dir.path()).filePath(QStringLiteral("large.docx"));
    g_copy = QDir(dir.path()).filePath(QStringLiteral("plain-copy.docx"));
    if (!dir.isValid() || !writeLargePackage(g_source)) {
        std::fprintf(stderr, "could not write the package\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    pivrabench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // A rewrite of 30 ms against a copy of 20 ms prints 1.50.
    reporter.printRatio("BM_RewriteCustomProps", "BM_PlainCopy");
    return 0;
}
