#include "services/kpivracommonhttpaccess.h"
#include "plax/kpluginssettings.h"
#include "services/khttpaccessencryptapicontent.h"
#include "services/khttpaccesssseventsaccess.h"
#include "storestub/httpexchangeendpoints.h"
#include "storestub/storestubserver.h"
#include "support/fedreply.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>

#include <memory>

using pivratest::waitFor;

namespace {

void setSetting(const QString& key, const QVariant& value)
{
    plax::KPluginsSettings settings;
    settings.beginGroup(QStringLiteral("kpivracommon"));
    settings.setValue(key, value);
    settings.sync();
}

// Back to the default limits, so no test reads what another one set.
void clearLimitSettings()
{
    plax::KPluginsSettings settings;
    settings.beginGroup(QStringLiteral("kpivracommon"));
    for (const char* key : { "httpMaxInflatedSize", "httpMaxBodySize", "sseMaxLineLength" })
        settings.remove(QLatin1String(key));
    settings.sync();
}

// Lets late signals of a reply arrive, so a second report would be seen.
void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    waitFor([&] { return clock.elapsed() >= ms; }, ms + 1000);
}

class HttpAccessTest : public testing::Test {
protected:
    void SetUp() override
    {
        clearLimitSettings();
        ASSERT_TRUE(server.start());
    }
    void TearDown() override { clearLimitSettings(); }

    // Qt inflates a body by itself only when it chose the accepted encodings; asking for deflate
    // ourselves leaves the body to the exchange.
    QNetworkReply* get(const QString& path, const QByteArray& acceptEncoding = "deflate")
    {
        QNetworkRequest request(QUrl(server.url(path)));
        request.setRawHeader("Accept-Encoding", acceptEncoding);
        return manager.get(request);
    }

    struct Report {
        std::unique_ptr<KPivraCommonHttpAccess> access;
        std::unique_ptr<QSignalSpy> spy;
    };

    Report start(const QString& path, int timeout)
    {
        Report r;
        r.access.reset(new KPivraCommonHttpAccess(get(path), QStringLiteral("cb"), QStringLiteral("json"), timeout));
        r.spy.reset(new QSignalSpy(r.access.get(), &KPivraCommonHttpAccess::done));
        r.access->go();
        return r;
    }

    QByteArray plainBody(int size)
    {
        std::unique_ptr<QNetworkReply> reply(
            get(QStringLiteral("/http/deflate?mode=plain&size=%1").arg(size), "identity"));
        // Generous: a sanitizer build on a loaded machine serves large bodies slowly.
        waitFor([&] { return reply->isFinished(); }, 30000);
        return reply->readAll();
    }

    storestub::StoreStubServer server;
    QNetworkAccessManager manager;
};

struct RaceCase {
    const char* name;
    QString path;
    int timeout;
    bool timedOut;
    bool networkError;
    int errorCode;
    QByteArray body;
    int settleMs; // time for the losing event to come
};

class ReportRaceTest : public HttpAccessTest, public testing::WithParamInterface<RaceCase> { };

TEST_P(ReportRaceTest, ReportsOnceWithTheFirstOfFinishErrorAndTimeout)
{
    const RaceCase& c = GetParam();
    Report r = start(c.path, c.timeout);
    EXPECT_EQ(r.access->getEndTimeStamp(), r.access->getTimeStamp());
    ASSERT_TRUE(waitFor([&] { return r.spy->count() > 0; }, 8000));
    settle(c.settleMs);

    EXPECT_EQ(r.spy->count(), 1);
    EXPECT_EQ(r.spy->at(0).at(0).value<KPivraCommonHttpAccess*>(), r.access.get());
    EXPECT_EQ(r.access->isTimeout(), c.timedOut);
    EXPECT_EQ(r.access->isNetworkError(), c.networkError);
    EXPECT_EQ(static_cast<int>(r.access->networkErrorCode()), c.errorCode);
    if (!c.body.isNull()) {
        EXPECT_EQ(r.access->rawResult(), c.body);
    }
    EXPECT_EQ(
        r.access->getEndTimeStamp().toLongLong(), r.access->getTimeStamp().toLongLong() + r.access->getAccessTime());
    EXPECT_TRUE(r.access->getUrl().startsWith(server.baseUrl()) || c.timedOut);
}

INSTANTIATE_TEST_SUITE_P(Exchange, ReportRaceTest,
    testing::Values(RaceCase { "Finish", QStringLiteral("/http/delay?ms=0&body=%7B%22a%22%3A1%7D"), 5000, false, false,
                        0, QByteArray("{\"a\":1}"), 200 },
        RaceCase {
            "TimeoutBeforeHeaders", QStringLiteral("/http/delay?ms=1200"), 100, true, false, 4, QByteArray(), 1500 },
        RaceCase {
            "TimeoutAfterHeaders", QStringLiteral("/http/stall?ms=1200"), 150, true, false, 4, QByteArray(), 1500 },
        RaceCase { "ErrorStatusThenFinish", QStringLiteral("/http/status?code=404"), 5000, false, true,
            QNetworkReply::ContentNotFoundError, QByteArray("error page 404"), 300 },
        RaceCase { "ServerErrorStatus", QStringLiteral("/http/status?code=503"), 5000, false, true,
            QNetworkReply::ServiceUnavailableError, QByteArray("error page 503"), 300 },
        RaceCase { "DefaultLimitWaitsForAPromptReply", QStringLiteral("/http/delay?ms=300&body=%5B1%5D"), 0, false,
            false, 0, QByteArray("[1]"), 200 }),
    [](const testing::TestParamInfo<RaceCase>& p) { return p.param.name; });

// A limit of 0 or less is the default limit, so a stalled server cannot hold the caller for ever.
TEST_F(HttpAccessTest, NoLimitGivenMeansTheDefaultLimit)
{
    setSetting(QStringLiteral("httpDefaultTimeout"), 300);
    for (const int timeout : { 0, -5 }) {
        SCOPED_TRACE(timeout);
        Report r = start(QStringLiteral("/http/stall?ms=5000"), timeout);
        ASSERT_TRUE(waitFor([&] { return r.spy->count() > 0; }, 4000)) << "the exchange waited for the server";
        EXPECT_TRUE(r.access->isTimeout());
        EXPECT_EQ(static_cast<int>(r.access->networkErrorCode()), 4);
    }
}

TEST_F(HttpAccessTest, ConnectionRefusedIsAnErrorReport)
{
    const int port = server.port();
    server.stop();
    auto* access = new KPivraCommonHttpAccess(
        manager.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port)))), QString(), QString(),
        5000);
    std::unique_ptr<KPivraCommonHttpAccess> owner(access);
    QSignalSpy spy(access, &KPivraCommonHttpAccess::done);
    access->go();
    ASSERT_TRUE(waitFor([&] { return spy.count() > 0; }));
    settle(100);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(access->isNetworkError());
    EXPECT_EQ(access->networkErrorCode(), QNetworkReply::ConnectionRefusedError);
}

TEST_F(HttpAccessTest, ReleasingARunningExchangeAbortsItsReplyAndItsCompanion)
{
    auto* access = new KPivraCommonHttpAccess(get(QStringLiteral("/http/delay?ms=2000")), QString(), QString(), 0);
    auto* content = new KHttpAccessEncryptApiContent;
    access->setEncryptContent(content);
    EXPECT_EQ(access->getEncryptContent(), content);
    QPointer<QNetworkReply> reply(manager.findChildren<QNetworkReply*>().value(0));
    QPointer<KHttpAccessEncryptApiContent> companion(content);
    ASSERT_TRUE(reply);
    QSignalSpy spy(access, &KPivraCommonHttpAccess::done);
    delete access;
    EXPECT_TRUE(waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !reply && !companion;
    }));
    EXPECT_EQ(spy.count(), 0);
}

// Released after its report, an exchange deletes its finished reply at once; released inside the
// report (within the reply's own signal) it leaves the reply to the event loop.
TEST_F(HttpAccessTest, ReleasingAFinishedExchangeDeletesItsReplyAtOnceOutsideItsSignals)
{
    for (const bool insideReport : { false, true }) {
        auto* access
            = new KPivraCommonHttpAccess(get(QStringLiteral("/http/delay?body=%5B1%5D")), QString(), QString(), 0);
        QPointer<QNetworkReply> reply(manager.findChildren<QNetworkReply*>().value(0));
        ASSERT_TRUE(reply);
        bool reported = false;
        QObject::connect(access, &KPivraCommonHttpAccess::done, [&](KPivraCommonHttpAccess* done) {
            reported = true;
            EXPECT_EQ(done->rawResult(), "[1]");
            EXPECT_EQ(done->getUrl(), reply->url().toString());
            if (insideReport) {
                delete done;
                EXPECT_TRUE(reply);
            }
        });
        access->go();
        ASSERT_TRUE(waitFor([&] { return reported; })) << insideReport;
        if (!insideReport) {
            ASSERT_TRUE(reply);
            delete access;
            EXPECT_FALSE(reply);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(reply) << insideReport;
    }
}

TEST_F(HttpAccessTest, WithoutAReplyNothingIsReadable)
{
    KPivraCommonHttpAccess access;
    EXPECT_EQ(access.getHttpStatusCode(), -1);
    EXPECT_EQ(access.getHttpReason(), "reply null");
    EXPECT_EQ(access.errorString(), "");
    EXPECT_EQ(access.getHttpMethod(), "get");
    access.setHttpMethod(QStringLiteral("post"));
    EXPECT_EQ(access.getHttpMethod(), "post");
}

struct InflateCase {
    const char* name;
    QString query;
    int size;
    enum Expect { Inflated, Prefix, AsReceived } expect;
};

class InflateTest : public HttpAccessTest, public testing::WithParamInterface<InflateCase> { };

TEST_P(InflateTest, DeflateBodiesAreInflatedAndOthersKeptAsReceived)
{
    const InflateCase& c = GetParam();
    const QByteArray plain = plainBody(c.size);
    ASSERT_EQ(plain.size(), c.size);

    std::unique_ptr<QNetworkReply> raw(get(QStringLiteral("/http/deflate?size=%1&%2").arg(c.size).arg(c.query)));
    ASSERT_TRUE(waitFor([&] { return raw->isFinished(); }, 30000));
    const QByteArray received = raw->readAll();

    Report r = start(QStringLiteral("/http/deflate?size=%1&%2").arg(c.size).arg(c.query), 10000);
    ASSERT_TRUE(waitFor([&] { return r.spy->count() > 0; }, 8000));
    settle(50);
    EXPECT_EQ(r.spy->count(), 1);
    EXPECT_FALSE(r.access->isNetworkError());
    switch (c.expect) {
    case InflateCase::Inflated:
        EXPECT_EQ(r.access->rawResult(), plain);
        break;
    case InflateCase::Prefix:
        EXPECT_FALSE(r.access->rawResult().isEmpty());
        EXPECT_LT(r.access->rawResult().size(), plain.size());
        EXPECT_TRUE(plain.startsWith(r.access->rawResult()));
        break;
    case InflateCase::AsReceived:
        EXPECT_EQ(r.access->rawResult(), received);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Exchange, InflateTest,
    testing::Values(InflateCase { "ZlibLowerCase", QStringLiteral("mode=zlib"), 5000, InflateCase::Inflated },
        InflateCase { "ZlibMixedCaseValueAndName", QStringLiteral("mode=zlib&hname=CONTENT-encoding&hvalue=DeFlAtE"),
            5000, InflateCase::Inflated },
        InflateCase { "RawDeflate", QStringLiteral("mode=raw"), 5000, InflateCase::Inflated },
        InflateCase { "RawUpperCase", QStringLiteral("mode=raw&hvalue=DEFLATE"), 3000, InflateCase::Inflated },
        InflateCase { "ZlibManyChunks", QStringLiteral("mode=zlib"), 300000, InflateCase::Inflated },
        InflateCase { "RawManyChunks", QStringLiteral("mode=raw"), 200001, InflateCase::Inflated },
        InflateCase { "CutShort", QStringLiteral("mode=cut"), 200000, InflateCase::Prefix },
        InflateCase { "NotDeflateData", QStringLiteral("mode=garbage"), 100, InflateCase::AsReceived },
        InflateCase {
            "OtherEncodingUntouched", QStringLiteral("mode=zlib&hvalue=gzip"), 5000, InflateCase::AsReceived },
        InflateCase { "NoEncodingHeader", QStringLiteral("mode=zlib&hname=X-Other"), 5000, InflateCase::AsReceived }),
    [](const testing::TestParamInfo<InflateCase>& p) { return p.param.name; });

TEST_F(HttpAccessTest, BodyOverTheInflationLimitStaysAsReceived)
{
    setSetting(QStringLiteral("httpMaxInflatedSize"), 100000);
    std::unique_ptr<QNetworkReply> raw(get(QStringLiteral("/http/deflate?size=100001&mode=zlib")));
    ASSERT_TRUE(waitFor([&] { return raw->isFinished(); }, 30000));
    const QByteArray received = raw->readAll();

    Report below = start(QStringLiteral("/http/deflate?size=100000&mode=zlib"), 10000);
    Report above = start(QStringLiteral("/http/deflate?size=100001&mode=zlib"), 10000);
    ASSERT_TRUE(waitFor([&] { return below.spy->count() > 0 && above.spy->count() > 0; }, 8000));
    EXPECT_EQ(below.access->rawResult().size(), 100000);
    EXPECT_EQ(above.access->rawResult(), received);
    EXPECT_EQ(above.spy->count(), 1);

    QByteArray out("kept");
    EXPECT_FALSE(KPivraCommonHttpAccess::inflateBody(received, out, 100000));
    EXPECT_EQ(out, "kept");
}

// The limit is the one set when the exchange starts: a change applies to the next exchange.
TEST_F(HttpAccessTest, ReplyBodyOverTheLimitIsCutOffAsAnError)
{
    setSetting(QStringLiteral("httpMaxBodySize"), 1000);
    Report r = start(QStringLiteral("/http/deflate?mode=plain&size=200000"), 10000);
    ASSERT_TRUE(waitFor([&] { return r.spy->count() > 0; }, 8000));
    settle(100);
    EXPECT_EQ(r.spy->count(), 1);
    EXPECT_TRUE(r.access->isNetworkError());
    EXPECT_EQ(r.access->networkErrorCode(), QNetworkReply::OperationCanceledError);

    setSetting(QStringLiteral("httpMaxBodySize"), 300000);
    Report next = start(QStringLiteral("/http/deflate?mode=plain&size=200000"), 10000);
    ASSERT_TRUE(waitFor([&] { return next.spy->count() > 0; }, 8000));
    EXPECT_FALSE(next.access->isNetworkError());
    EXPECT_EQ(next.access->rawResult().size(), 200000);
}

const QStringList kStreamEvents = {
    QStringLiteral(" {\"n\":1,\"text\":\"first\"}\n"),
    QStringLiteral("{\"n\":2}\r\n"),
    QStringLiteral(" second line of two\n"),
    QString::fromUtf8(" \xe4\xb8\xad\xe6\x96\x87 text\n"),
    QStringLiteral("\n"),
    QStringLiteral(" last\n"),
};

class EventStreamTest : public HttpAccessTest, public testing::WithParamInterface<int> {
protected:
    void collect(int chunk, QStringList& events, QList<QStringList>& batches, bool& once)
    {
        auto* access = new KHttpAccessSSEventsAccess(
            events, get(QStringLiteral("/sse/stream?chunk=%1").arg(chunk), "identity"), QString(), QString(), 0);
        std::unique_ptr<KHttpAccessSSEventsAccess> owner(access);
        QObject::connect(
            access, &KHttpAccessSSEventsAccess::ssEvent, [&](const QStringList& batch) { batches.append(batch); });
        QSignalSpy done(access, &KPivraCommonHttpAccess::done);
        access->go();
        ASSERT_TRUE(waitFor([&] { return done.count() > 0; }, 20000));
        settle(50);
        once = done.count() == 1;
        EXPECT_FALSE(access->isNetworkError());
        EXPECT_TRUE(access->rawResult().isEmpty());
    }
};

TEST_P(EventStreamTest, EveryChunkingGivesTheSameDataLines)
{
    QStringList events;
    QList<QStringList> batches;
    bool once = false;
    collect(GetParam(), events, batches, once);
    EXPECT_TRUE(once);
    EXPECT_EQ(events, kStreamEvents);
    QStringList signalled;
    for (const QStringList& batch : batches) {
        EXPECT_FALSE(batch.isEmpty());
        signalled += batch;
    }
    EXPECT_EQ(signalled, kStreamEvents);
}

INSTANTIATE_TEST_SUITE_P(Exchange, EventStreamTest, testing::Values(1, 2, 3, 7, 16, 64, 100000));

TEST_F(HttpAccessTest, OverLongEventLinesAreDroppedWhateverTheChunking)
{
    setSetting(QStringLiteral("sseMaxLineLength"), 26);
    QStringList expected = kStreamEvents;
    expected.removeFirst(); // 29 bytes with its line end; the next longest has 25
    for (int chunk : { 1, 5, 100000 }) {
        QStringList events;
        auto* access = new KHttpAccessSSEventsAccess(
            events, get(QStringLiteral("/sse/stream?chunk=%1").arg(chunk), "identity"), QString(), QString(), 0);
        std::unique_ptr<KHttpAccessSSEventsAccess> owner(access);
        QSignalSpy done(access, &KPivraCommonHttpAccess::done);
        ASSERT_TRUE(waitFor([&] { return done.count() > 0; }, 20000));
        EXPECT_EQ(events, expected) << "chunk " << chunk;
    }
}

struct LineCase {
    const char* name;
    QList<QByteArray> reads;
    int maxLine;
    QStringList events;
    QByteArray body; // the exchange's body once the reply ends
};

class EventLineTest : public testing::TestWithParam<LineCase> {
protected:
    void TearDown() override { clearLimitSettings(); }
};

TEST_P(EventLineTest, LinesAreCollectedAcrossReadsAsOneStream)
{
    const LineCase& c = GetParam();
    setSetting(QStringLiteral("sseMaxLineLength"), c.maxLine);
    QStringList events;
    auto* reply = new pivratest::FedReply;
    {
        KHttpAccessSSEventsAccess access(events, reply, QString(), QString(), 0);
        QStringList signalled;
        QObject::connect(&access, &KHttpAccessSSEventsAccess::ssEvent, [&](const QStringList& batch) {
            EXPECT_FALSE(batch.isEmpty());
            signalled += batch;
        });
        for (const QByteArray& read : c.reads)
            reply->feed(read);
        reply->end();
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(signalled, c.events);
        EXPECT_EQ(access.rawResult(), c.body);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

INSTANTIATE_TEST_SUITE_P(Exchange, EventLineTest,
    testing::Values(
        LineCase { "CrLfSplitBetweenReads", { "data: a\r", "\n", "data: b\r\n" }, 100, { " a\r\n", " b\r\n" }, "" },
        LineCase { "PrefixSplitBetweenReads", { "da", "ta", ":", " x", "\n" }, 100, { " x\n" }, "" },
        LineCase { "ZeroByteEndsTheText", { QByteArray("data: ab\0cd\ndata: e\n", 20) }, 100, { " ab", " e\n" }, "" },
        LineCase {
            "ZeroByteInALaterRead", { "data: a\ndata: b", QByteArray("c\0d\n", 4) }, 100, { " a\n", " bc" }, "" },
        LineCase {
            "LineOfTheLimitKeptOneMoreDropped", { "data: 123\ndata: 1234\ndata: z\n" }, 10, { " 123\n", " z\n" }, "" },
        LineCase { "IncompleteLinePastTheLimitDropped", { "data: 123", "4567", "89\ndata: z\n" }, 10, { " z\n" }, "" },
        LineCase { "IncompleteLastLineIsTheBody", { "data: a\nda", "ta: b" }, 100, { " a\n" }, "data: b" },
        LineCase { "DroppedLastLineIsNoBody", { "data: a\n", "data: 123456789" }, 10, { " a\n" }, "" }),
    [](const testing::TestParamInfo<LineCase>& p) { return p.param.name; });

// A stream keeps the line limit it started with; a changed limit applies to the next stream.
TEST_F(EventLineTest, TheLineLimitIsReadWhenTheStreamStarts)
{
    setSetting(QStringLiteral("sseMaxLineLength"), 10);
    QStringList events;
    auto* reply = new pivratest::FedReply;
    {
        KHttpAccessSSEventsAccess access(events, reply, QString(), QString(), 0);
        setSetting(QStringLiteral("sseMaxLineLength"), 100);
        reply->feed("data: 123456789\ndata: z\n");
        reply->end();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(events, QStringList { QStringLiteral(" z\n") });

    auto* next = new pivratest::FedReply;
    {
        KHttpAccessSSEventsAccess access(events, next, QString(), QString(), 0);
        next->feed("data: 123456789\n");
        next->end();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(events, QStringList({ QStringLiteral(" z\n"), QStringLiteral(" 123456789\n") }));
}

TEST_F(EventLineTest, AReadOfManyStepsGivesOneBatchInOrder)
{
    setSetting(QStringLiteral("sseMaxLineLength"), 1 << 20);
    QByteArray stream;
    QStringList expected;
    for (int i = 0; i < 150000; ++i) {
        // Now and then a line longer than a read step.
        const QByteArray text = " event number " + QByteArray::number(i)
            + (i % 30000 == 7 ? QByteArray(300000, 'x') : QByteArray()) + "\n";
        stream += "id: " + QByteArray::number(i) + "\ndata:" + text;
        expected.append(QString::fromLatin1(text));
    }
    ASSERT_GT(stream.size(), 3 << 20);
    QStringList events;
    auto* reply = new pivratest::FedReply;
    {
        KHttpAccessSSEventsAccess access(events, reply, QString(), QString(), 0);
        QSignalSpy batches(&access, &KHttpAccessSSEventsAccess::ssEvent);
        reply->feed(stream + "data: open");
        reply->end();
        EXPECT_EQ(batches.count(), 1);
        EXPECT_TRUE(events == expected);
        EXPECT_EQ(access.rawResult(), "data: open");
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Bodies that inflate to hundreds of times their size outgrow the first guess of the result.
TEST(InflateBodyTest, FarOverEightTimesTheBodyUpToTheLimit)
{
    const QByteArray plain = QByteArray(3 << 20, 'a') + "end";
    struct Case {
        const char* name;
        QByteArray body;
        qint64 maxSize;
        bool ok;
    };
    const QList<Case> cases = {
        { "Zlib", storestub::deflateBody(plain, true), 64LL << 20, true },
        { "RawDeflate", storestub::deflateBody(plain, false), 64LL << 20, true },
        { "ExactlyTheLimit", storestub::deflateBody(plain, true), plain.size(), true },
        { "RawExactlyTheLimit", storestub::deflateBody(plain, false), plain.size(), true },
        { "OneByteOverTheLimit", storestub::deflateBody(plain, true), plain.size() - 1, false },
        { "RawOneByteOverTheLimit", storestub::deflateBody(plain, false), plain.size() - 1, false },
    };
    for (const Case& c : cases) {
        ASSERT_LT(c.body.size() * 100, plain.size()) << c.name;
        QByteArray out("kept");
        EXPECT_EQ(KPivraCommonHttpAccess::inflateBody(c.body, out, c.maxSize), c.ok) << c.name;
        EXPECT_TRUE(out == (c.ok ? plain : QByteArray("kept"))) << c.name << ": " << out.size() << " bytes";
    }
    QByteArray empty("kept");
    EXPECT_TRUE(KPivraCommonHttpAccess::inflateBody(storestub::deflateBody(QByteArray(), true), empty, 100));
    EXPECT_TRUE(empty.isEmpty());
}

} // namespace
