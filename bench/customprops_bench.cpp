// Rewriting the custom properties of a 20 MB document package, against a plain copy of the same
// file (the floor: the writer copies the file before rewriting the copy).
#include "services/kcustompropshelper.h"
#include "support/testenvironment.h"

#include "benchratioreporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QPair>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <zip.h>

#include <cstdio>
#include <string>

namespace {

QString g_source;
QString g_copy;

const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

bool writePackage(const QString& path, const QList<QPair<QByteArray, QByteArray>>& entries)
{
    int error = 0;
    zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const auto& item : entries) {
        zip_source_t* source = zip_source_buffer(archive, item.second.constData(), zip_uint64_t(item.second.size()), 0);
        if (!source || zip_file_add(archive, item.first.constData(), source, 0) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return false;
    }
    return true;
}

// A word-processing package with a custom part and 20 MB of incompressible media.
bool writeLargePackage(const QString& path)
{
    QByteArray media(20 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(42);
    generator.fillRange(reinterpret_cast<quint32*>(media.data()), media.size() / int(sizeof(quint32)));
    const QByteArray types = kDeclaration
        + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Default Extension=\"bin\" ContentType=\"application/octet-stream\"/>"
          "<Override PartName=\"/word/document.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
          "<Override PartName=\"/docProps/custom.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.custom-properties+xml\"/></Types>";
    const QByteArray relationships = kDeclaration
        + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
          "Target=\"word/document.xml\"/><Relationship Id=\"rId2\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties\" "
          "Target=\"docProps/custom.xml\"/></Relationships>";
    const QByteArray document = kDeclaration
        + "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p><w:r>"
          "<w:t>Hello</w:t></w:r></w:p></w:body></w:document>";
    const QByteArray custom = kDeclaration
        + "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
          "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
          "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"origin\">"
          "<vt:lpwstr>bench</vt:lpwstr></property></Properties>";
    return writePackage(path,
        { { "[Content_Types].xml", types }, { "_rels/.rels", relationships }, { "word/document.xml", document },
            { "word/media/image1.bin", media }, { "docProps/custom.xml", custom } });
}

void BM_PlainCopy(benchmark::State& state)
{
    const QString target = g_copy;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
        if (!QFile::copy(g_source, target))
            state.SkipWithError("copy failed");
    }
}

void BM_RewriteCustomProps(benchmark::State& state)
{
    const QFileInfo source(g_source);
    const QString output = source.absolutePath() + QStringLiteral("/custom/") + source.fileName();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(output);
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
        loop.exec();
        if (!succeeded)
            state.SkipWithError("rewrite failed");
    }
}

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

    reporter.printRatio("BM_RewriteCustomProps", "BM_PlainCopy");
    return 0;
}
