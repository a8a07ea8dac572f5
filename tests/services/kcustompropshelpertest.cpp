/*
 * Checks asyncModifyCustomProps, which writes a copy of an office package with the given custom
 * properties into a subfolder beside the source and answers through a success or an error
 * callback. CustomPropsTest::start records the callbacks in a shared Answer, and run waits for one
 * and then a little longer to catch a second. The tests then compare the answer, the copy, the
 * files on disk and the posted telemetry events. Debug settings are stored for the user and
 * outlive a test, so SetUp clears them each time.
 */
#include "services/kcustompropshelper.h"
#include "control/recorder.h"
#include "plax/kpluginssettings.h"
#include "support/ooxmltestpackage.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

// Qt's object hooks (3: an object is made, 4: it goes), as debugging tools use them.
extern quintptr Q_CORE_EXPORT qtHookData[];

using kpivra::KModifyCustomPropsErrorInfo;
using kpivra::KCustomPropsHelper::asyncModifyCustomProps;
using packagetest::CustomProperty;
using packagetest::Entries;
using packagetest::Kind;

namespace {

const QString kEvent = QStringLiteral("pivra_common_customprops_modify");
const QString kContentTypes = QStringLiteral("[Content_Types].xml");
const QString kRels = QStringLiteral("_rels/.rels");
const QString kCustom = QStringLiteral("docProps/custom.xml");
// The parts that may differ from the source when a custom part is added: the part itself, the
// content types that declare it and the relationships that point to it. If the source already has
// a custom part, the tests let only that part change.
const QSet<QString> kNewPartMayChange = { kContentTypes, kRels, kCustom };

// What the callbacks of one call reported. info keeps its default code of -1 until an error
// arrives. onCallerThread starts true and turns false for good once a callback runs on another
// thread.
struct Answer {
    int successes = 0;
    int errors = 0;
    bool synchronous = false;
    bool onCallerThread = true;
    QString source;
    QString output;
    KModifyCustomPropsErrorInfo info;

    int count() const { return successes + errors; }
};

// The two nested groups must be the ones SetUp clears, or a value written here would stay set in
// later tests. sync() writes the values out before the code under test looks for them.
void writeDebugSettings(const QVariantMap& values)
{
    plax::KPluginsSettings settings(plax::KPluginsSettings::UserScope);
    settings.beginGroup(QStringLiteral("kpivracommon"));
    settings.beginGroup(QStringLiteral("kcustomprops"));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.setValue(it.key(), it.value());
    settings.sync();
}

// A file that cannot be opened gives the same empty result as an empty one.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Puts a list into one line such as "A(2)=x, B(5)=kept", so that a single comparison covers names,
// pids, values and their order in the part.
QString describe(const QList<CustomProperty>& properties)
{
    QStringList parts;
    for (const CustomProperty& property : properties)
        parts << QStringLiteral("%1(%2)=%3").arg(property.name).arg(property.pid).arg(property.value);
    return parts.join(QStringLiteral(", "));
}

// The QObjects made while it lives and not yet destroyed, through Qt's object hooks.
class LiveObjects {
public:
    // Keeps the previous hooks, which the new ones call on and the destructor puts back. The lock
    // is held until s_add and s_remove are set, so a hook that fires on another thread waits
    // instead of missing the earlier one. The state is static, so at most one instance may live at
    // a time: a second would take added() for the earlier hook and make it call itself.
    LiveObjects()
    {
        QMutexLocker lock(&s_mutex);
        s_objects.clear();
        m_add = std::exchange(qtHookData[kAddHook], reinterpret_cast<quintptr>(&added));
        m_remove = std::exchange(qtHookData[kRemoveHook], reinterpret_cast<quintptr>(&removed));
        s_add = m_add;
        s_remove = m_remove;
    }
    ~LiveObjects()
    {
        QMutexLocker lock(&s_mutex);
        qtHookData[kAddHook] = m_add;
        qtHookData[kRemoveHook] = m_remove;
        s_objects.clear();
    }
    // A copy would put the hooks back a second time when it is destroyed.
    LiveObjects(const LiveObjects&) = delete;
    LiveObjects& operator=(const LiveObjects&) = delete;

    // Timers of every kind, the one-shot ones Qt makes for QTimer::singleShot included.
    static int timers()
    {
        // The lock keeps the objects in the set from going away during the count, because a
        // QObject being destroyed has to pass removed() first. The one-shot class is internal to
        // Qt and no QTimer, so it is matched by its name.
        QMutexLocker lock(&s_mutex);
        return int(std::count_if(s_objects.cbegin(), s_objects.cend(), [](QObject* object) {
            return object->inherits("QTimer") || qstrcmp(object->metaObject()->className(), "QSingleShotTimer") == 0;
        }));
    }

private:
    static constexpr int kAddHook = 3;
    static constexpr int kRemoveHook = 4;
    using Hook = void (*)(QObject*);

    // Runs inside the QObject constructor, on whichever thread makes the object. The real class is
    // not in place yet, so only the address is kept and timers() asks for the class later.
    static void added(QObject* object)
    {
        QMutexLocker lock(&s_mutex);
        s_objects.insert(object);
        if (s_add)
            reinterpret_cast<Hook>(s_add)(object);
    }
    static void removed(QObject* object)
    {
        QMutexLocker lock(&s_mutex);
        s_objects.remove(object);
        if (s_remove)
            reinterpret_cast<Hook>(s_remove)(object);
    }

    static inline QMutex s_mutex;
    static inline QSet<QObject*> s_objects;
    static inline quintptr s_add = 0;
    static inline quintptr s_remove = 0;
    quintptr m_add = 0;
    quintptr m_remove = 0;
};

class CustomPropsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        control::clearRecords();
        // The debug switch is read once per process, so it is on before the first call of every
        // test; the keys it enables start unset.
        plax::KPluginsSettings settings(plax::KPluginsSettings::UserScope);
        settings.beginGroup(QStringLiteral("kpivracommon"));
        settings.beginGroup(QStringLiteral("kcustomprops"));
        settings.setValue(QStringLiteral("debug"), true);
        for (const char* key : { "debugFilePath", "debugIOSleepMs", "maxPartBytes" })
            settings.remove(QString::fromLatin1(key));
        settings.sync();
    }

    QString writeSource(const Entries& entries, const QString& name = QStringLiteral("doc.docx"))
    {
        const QString path = QDir(m_dir.path()).filePath(name);
        EXPECT_TRUE(packagetest::writePackage(path, entries));
        return path;
    }

    // Joins the pieces without cleaning the path: /t/doc.docx gives /t/custom/doc.docx, and with
    // an empty subDir /t//doc.docx. The text of the copy error contains the path in this form, so
    // it must not be normalized here.
    static QString outputOf(const QString& source, const QString& subDir = QStringLiteral("custom"))
    {
        const QFileInfo info(source);
        return info.absolutePath() + QDir::separator() + subDir + QDir::separator() + info.fileName();
    }

    // Starts a call and records its answers; synchronous answers are marked as such. atSuccess
    // runs inside the success callback with the output path.
    static std::shared_ptr<Answer> start(const QString& source, const QHash<QString, QString>& props,
        const QString& subDir = QStringLiteral("custom"), int timeoutMs = 20000,
        const std::function<void(const QString&)>& atSuccess = {})
    {
        // Shared pointers, because a callback may come after the test has let go of the answer.
        // inCall is true only while asyncModifyCustomProps is running, so a callback that finds it
        // true came before the call returned.
        auto answer = std::make_shared<Answer>();
        auto inCall = std::make_shared<bool>(true);
        QThread* caller = QThread::currentThread();
        asyncModifyCustomProps(
            source, subDir, props,
            [answer, inCall, caller, atSuccess](const QString& from, const QString& output) {
                // Runs before the count goes up, so a test that sees the count also has what
                // atSuccess recorded.
                if (atSuccess)
                    atSuccess(output);
                ++answer->successes;
                answer->synchronous = *inCall;
                answer->onCallerThread = answer->onCallerThread && QThread::currentThread() == caller;
                answer->source = from;
                answer->output = output;
            },
            [answer, inCall, caller](const QString& from, const KModifyCustomPropsErrorInfo& info) {
                ++answer->errors;
                answer->synchronous = *inCall;
                answer->onCallerThread = answer->onCallerThread && QThread::currentThread() == caller;
                answer->source = from;
                answer->info = info;
            },
            timeoutMs);
        *inCall = false;
        return answer;
    }

    // Waits for the answer, then a little longer so that a second answer would show.
    static Answer run(const QString& source, const QHash<QString, QString>& props,
        const QString& subDir = QStringLiteral("custom"), int timeoutMs = 20000)
    {
        const auto answer = start(source, props, subDir, timeoutMs);
        pivratest::waitFor([&answer] { return answer->count() > 0; }, 20000);
        settle(50);
        return *answer;
    }

    // The condition is never true, so this waits the whole time while events are still handled,
    // which lets a late callback arrive.
    static void settle(int ms)
    {
        pivratest::waitFor([] { return false; }, ms);
    }

    static QList<control::TelemetryEvent> events() { return control::eventsNamed(kEvent); }

    QTemporaryDir m_dir;
};

class ValidPackageTest : public CustomPropsTest, public testing::WithParamInterface<std::tuple<Kind, bool>> { };

TEST_P(ValidPackageTest, MergesPropertiesIntoAValidCopy)
{
    // With a custom part present, A keeps pid 2 and takes the new value, B(5) stays, and C gets 6,
    // one above the highest pid in use. With none, a part is created and has to be declared and
    // linked as well, so the allowed changes below depend on hasCustom.
    const Kind kind = std::get<0>(GetParam());
    const bool hasCustom = std::get<1>(GetParam());
    const QList<CustomProperty> existing
        = hasCustom ? QList<CustomProperty> { { "A", 2, "old" }, { "B", 5, "kept" } } : QList<CustomProperty> {};
    const QString source = writeSource(packagetest::makePackage(kind, existing));
    const QByteArray sourceBytes = fileBytes(source);

    const Answer answer = run(source, { { "A", "x" }, { "C", "y" } });

    ASSERT_EQ(answer.successes, 1) << answer.info.desc.toStdString();
    EXPECT_EQ(answer.errors, 0);
    EXPECT_FALSE(answer.synchronous);
    EXPECT_TRUE(answer.onCallerThread);
    EXPECT_EQ(answer.source, source);
    EXPECT_EQ(answer.output, outputOf(source));
    EXPECT_EQ(fileBytes(source), sourceBytes);
    EXPECT_EQ(
        packagetest::packageProblems(source, answer.output, hasCustom ? QSet<QString> { kCustom } : kNewPartMayChange),
        QStringList());

    // Kept for a look with other tools.
    const QString kept = QDir(pivratest::artifactDir())
                             .filePath(QStringLiteral("customprops-%1-%2.zip")
                                           .arg(packagetest::kindName(kind), hasCustom ? "merged" : "new"));
    // QFile::copy does not overwrite, so the file of an earlier run has to go first.
    QFile::remove(kept);
    QFile::copy(answer.output, kept);

    const QList<CustomProperty> props = packagetest::readCustomProps(answer.output);
    if (hasCustom) {
        ASSERT_EQ(props.size(), 3) << describe(props).toStdString();
        EXPECT_EQ(describe(props), "A(2)=x, B(5)=kept, C(6)=y");
    } else {
        // The sample property of a new part keeps pid 2; the new ones follow in any order.
        ASSERT_EQ(props.size(), 3) << describe(props).toStdString();
        EXPECT_EQ(describe({ props[0] }), "QLOProductBuildVer(2)=2052-11.1.0.9912");
        const QString rest = describe({ props[1], props[2] });
        EXPECT_TRUE(rest == "A(3)=x, C(4)=y" || rest == "C(3)=y, A(4)=x") << rest.toStdString();
        const auto relationships = packagetest::readRelationships(answer.output);
        // The package comes with three relationships, so the added one is the fourth and takes the
        // next id.
        ASSERT_EQ(relationships.size(), 4);
        EXPECT_EQ(relationships.last(), qMakePair(QStringLiteral("rId4"), kCustom));
    }

    const auto posted = events();
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].params.value("code"), "0");
    EXPECT_EQ(posted[0].params.value("desc"), "success");
    EXPECT_EQ(posted[0].params.value("file_path"), source);
    // The size is that of the source, not of the copy.
    EXPECT_EQ(posted[0].params.value("file_size"), QString::number(QFileInfo(source).size()));
    EXPECT_GE(posted[0].params.value("time_cost").toLongLong(), 0);
    EXPECT_EQ(posted[0].probability, 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ValidPackageTest,
    testing::Combine(testing::Values(Kind::WordProcessing, Kind::Spreadsheet, Kind::Presentation), testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<Kind, bool>>& param) {
        return (packagetest::kindName(std::get<0>(param.param))
            + (std::get<1>(param.param) ? "WithCustomPart" : "WithoutCustomPart"))
            .toStdString();
    });

TEST_F(CustomPropsTest, EscapesSpecialCharactersAndDropsThoseXmlCannotHold)
{
    const QString source
        = writeSource(packagetest::makePackage(Kind::WordProcessing, { { QStringLiteral("a<&\"b"), 2, "<&\"'>" } }));

    // The letters after the two escapes are no hex digits, so the value is x, 0x01, y, 0x1F, z.
    // XML 1.0 cannot hold these control characters even in escaped form, so xyz is left. The
    // existing name must be compared after unescaping, or a second property of that name would
    // appear.
    const Answer answer = run(source,
        { { QStringLiteral("a<&\"b"), QStringLiteral("1<2 & \"3\"") },
            { QStringLiteral("new<&\""), QStringLiteral("x\x01y\x1Fz") } });

    ASSERT_EQ(answer.successes, 1) << answer.info.desc.toStdString();
    EXPECT_EQ(packagetest::packageProblems(source, answer.output, { kCustom }), QStringList());
    const QList<CustomProperty> props = packagetest::readCustomProps(answer.output);
    ASSERT_EQ(props.size(), 2);
    EXPECT_EQ(describe(props), "a<&\"b(2)=1<2 & \"3\", new<&\"(3)=xyz");
}

TEST_F(CustomPropsTest, TheLargestPidStillLeavesRoomForNewProperties)
{
    // One above the highest pid would overflow qint64 here, so C has to get a free number instead:
    // 2 is taken, and 3 is the next.
    const qint64 largest = std::numeric_limits<qint64>::max();
    const QString source
        = writeSource(packagetest::makePackage(Kind::WordProcessing, { { "A", 2, "a" }, { "B", largest, "b" } }));

    const Answer answer = run(source, { { "C", "c" } });

    ASSERT_EQ(answer.successes, 1) << answer.info.desc.toStdString();
    EXPECT_EQ(packagetest::packageProblems(source, answer.output, { kCustom }), QStringList());
    EXPECT_EQ(
        describe(packagetest::readCustomProps(answer.output)), QStringLiteral("A(2)=a, B(%1)=b, C(3)=c").arg(largest));
}

struct ErrorCase {
    const char* label;
    // Codes the tests expect: 1 source missing, 2 copy refused or failed, 3 broken package format,
    // 4 no ZIP archive or a part too large, 5 time out.
    int code;
    // True only for the missing source, which is answered before the call returns and posts no
    // event; the other cases are found out by the worker.
    bool synchronous;
    bool posted;
};

class ErrorTest : public CustomPropsTest, public testing::WithParamInterface<ErrorCase> {
protected:
    // The source of each case; desc is the expected text.
    QString prepare(const QString& label, QString& desc)
    {
        if (label == QLatin1String("MissingSource")) {
            const QString path = QDir(m_dir.path()).filePath(QStringLiteral("missing.docx"));
            desc = QStringLiteral("file %1 not found").arg(path);
            return path;
        }
        if (label == QLatin1String("NotAZipFile")) {
            const QString path = QDir(m_dir.path()).filePath(QStringLiteral("plain.docx"));
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
            desc = QStringLiteral("Not a zip archive");
            return path;
        }
        // Both remaining cases expect this text, even the one whose content types exist but
        // declare no main part.
        desc = QStringLiteral("format error, could not find [Content_Types].xml.");
        Entries entries = packagetest::makePackage(Kind::WordProcessing);
        if (label == QLatin1String("NoContentTypes")) {
            packagetest::setEntry(entries, kContentTypes, QByteArray());
        } else {
            // Relationships unreadable and no main part declared: no sound relationships exist.
            packagetest::setEntry(entries, kRels, "<Relationships");
            packagetest::setEntry(entries, kContentTypes,
                "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
        }
        return writeSource(entries);
    }
};

TEST_P(ErrorTest, AnswersOnceWithTheCodeAndLeavesNoCopy)
{
    const ErrorCase& errorCase = GetParam();
    QString desc;
    const QString source = prepare(QString::fromLatin1(errorCase.label), desc);

    const Answer answer = run(source, { { "k", "v" } });

    EXPECT_EQ(answer.successes, 0);
    ASSERT_EQ(answer.errors, 1);
    EXPECT_EQ(answer.info.code, errorCase.code);
    EXPECT_EQ(answer.info.desc, desc);
    EXPECT_EQ(answer.source, source);
    EXPECT_EQ(answer.synchronous, errorCase.synchronous);
    EXPECT_TRUE(answer.onCallerThread);
    EXPECT_FALSE(QFileInfo::exists(outputOf(source)));
    // Hidden files are listed too, so a temporary file left behind would show. A folder that was
    // never made lists as empty and passes as well.
    EXPECT_EQ(QDir(QFileInfo(outputOf(source)).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList());
    const auto posted = events();
    ASSERT_EQ(posted.size(), errorCase.posted ? 1 : 0);
    if (errorCase.posted) {
        EXPECT_EQ(posted[0].params.value("code"), QString::number(errorCase.code));
        EXPECT_EQ(posted[0].params.value("desc"), desc);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ErrorTest,
    testing::Values(ErrorCase { "MissingSource", 1, true, false }, ErrorCase { "NotAZipFile", 4, false, true },
        ErrorCase { "NoContentTypes", 3, false, true },
        ErrorCase { "NoMainPartForBrokenRelationships", 3, false, true }),
    [](const testing::TestParamInfo<ErrorCase>& param) { return param.param.label; });

TEST_F(CustomPropsTest, TimeOutAnswersOnceAndALateCopyIsReusedNextTime)
{
    // The worker is slowed by 500 ms while the time limit is 0, so the limit runs out first
    // however fast the machine is.
    writeDebugSettings({ { "debugIOSleepMs", 500 } });
    const QString source = writeSource(packagetest::makePackage(Kind::Spreadsheet), QStringLiteral("book.xlsx"));
    const QString output = outputOf(source);

    const auto answer = start(source, { { "k", "v" } }, QStringLiteral("custom"), 0);
    ASSERT_TRUE(pivratest::waitFor([&answer] { return answer->count() > 0; }, 20000));
    EXPECT_EQ(answer->errors, 1);
    EXPECT_EQ(answer->info.code, 5);
    EXPECT_EQ(answer->info.desc, "time out.");
    EXPECT_EQ(answer->source, source);
    EXPECT_TRUE(answer->onCallerThread);

    // The worker goes on and writes the copy; its late answer goes nowhere.
    ASSERT_TRUE(pivratest::waitFor([&] { return packagetest::readCustomProps(output).size() == 2; }, 20000));
    // Two properties, the sample one of a new part and k, show that the copy is finished. The
    // extra wait gives a late answer time to appear.
    settle(300);
    EXPECT_EQ(answer->count(), 1);
    auto posted = events();
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].params.value("code"), "5");
    EXPECT_EQ(posted[0].params.value("desc"), "time out.");
    EXPECT_EQ(packagetest::packageProblems(source, output, kNewPartMayChange), QStringList());

    const QByteArray late = fileBytes(output);
    // The copy is current and holds k=v, so its bytes stay as they are. The call still answers
    // later and posts its own event, which makes two with the one for the time-out.
    const Answer again = run(source, { { "k", "v" } });
    EXPECT_EQ(again.successes, 1);
    EXPECT_FALSE(again.synchronous);
    EXPECT_EQ(again.output, output);
    EXPECT_EQ(fileBytes(output), late);
    EXPECT_EQ(events().size(), 2);
}

TEST_F(CustomPropsTest, AnsweredCallsLeaveNoTimerBehind)
{
    const QString source = writeSource(packagetest::makePackage(Kind::WordProcessing));
    // Made before the first call so that no timer of a call escapes the count. The limit of 60
    // seconds is far longer than the 20-second wait for the answers, so a timer that is gone by
    // then was stopped and did not run out.
    const LiveObjects live;
    std::vector<std::shared_ptr<Answer>> answers;
    for (int i = 0; i < 20; ++i)
        answers.push_back(start(source, { { "k", "v" } }, QStringLiteral("copy%1").arg(i), 60000));
    ASSERT_TRUE(pivratest::waitFor(
        [&answers] {
            return std::all_of(answers.cbegin(), answers.cend(), [](const auto& a) { return a->successes == 1; });
        },
        20000));
    EXPECT_TRUE(pivratest::waitFor([] {
        // Objects given up with deleteLater wait for a DeferredDelete event, and processEvents
        // alone does not deliver these outside a running event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return LiveObjects::timers() == 0;
    })) << LiveObjects::timers()
        << " timers of answered calls";
}

TEST_F(CustomPropsTest, TimerDoesNotAnswerAgainAfterTheWorker)
{
    const QString source = writeSource(packagetest::makePackage(Kind::WordProcessing));
    // A limit far beyond the worker's time on a loaded machine; the wait then outlasts the limit.
    const auto answer = start(source, { { "k", "v" } }, QStringLiteral("custom"), 3000);
    ASSERT_TRUE(pivratest::waitFor([&answer] { return answer->count() > 0; }, 3000));
    // Longer than the limit of 3000, so a timer that was still running would have fired by now and
    // raised the error count.
    settle(3500);
    EXPECT_EQ(answer->successes, 1);
    EXPECT_EQ(answer->errors, 0);
    EXPECT_EQ(events().size(), 1);
}

TEST_F(CustomPropsTest, AnswersOnTheCallingThreadOfAWorkerCaller)
{
    const QString source = writeSource(packagetest::makePackage(Kind::Presentation), QStringLiteral("deck.pptx"));
    int answers = 0;
    bool onCaller = false;
    QThread* caller = QThread::create([&] {
        // Answers arrive through the event loop of the calling thread, so this thread has to run
        // one. The single shot ends it after 20 seconds if no answer comes, before the 25-second
        // wait outside gives up.
        QEventLoop loop;
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        asyncModifyCustomProps(
            source, QStringLiteral("custom"), { { "k", "v" } },
            [&](const QString&, const QString&) {
                ++answers;
                onCaller = QThread::currentThread() != QCoreApplication::instance()->thread();
                loop.quit();
            },
            [&](const QString&, const KModifyCustomPropsErrorInfo&) {
                ++answers;
                loop.quit();
            },
            20000);
        loop.exec();
    });
    caller->start();
    ASSERT_TRUE(pivratest::waitFor([caller] { return caller->isFinished(); }, 25000));
    // A QThread may be deleted only after it has finished. The counters captured by reference are
    // read after that point too, so no lock is needed.
    delete caller;
    settle(100); // lets the worker's thread be released
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(onCaller);
    EXPECT_EQ(packagetest::readCustomProps(outputOf(source)).size(), 2);
}

struct FallbackCase {
    const char* label;
    Kind kind;
    // True gives the relationships an empty body, false a text that breaks off inside a tag.
    bool relationshipsMissing;
};

class FallbackRelationshipsTest : public CustomPropsTest, public testing::WithParamInterface<FallbackCase> { };

TEST_P(FallbackRelationshipsTest, RebuildsThemForThePackagesOwnMainPart)
{
    // Without usable relationships the main part has to be worked out from the rest of the
    // package. Running all three kinds shows that the rebuilt rId1 follows the kind and is not one
    // fixed path.
    Entries entries = packagetest::makePackage(GetParam().kind);
    packagetest::setEntry(entries, kRels, GetParam().relationshipsMissing ? QByteArray() : "<Relationships><oops");
    const QString source = writeSource(entries);

    const Answer answer = run(source, { { "k", "v" } });

    ASSERT_EQ(answer.successes, 1) << answer.info.desc.toStdString();
    EXPECT_EQ(packagetest::packageProblems(source, answer.output, kNewPartMayChange), QStringList());
    const auto relationships = packagetest::readRelationships(answer.output);
    ASSERT_FALSE(relationships.isEmpty());
    EXPECT_EQ(relationships.first(), qMakePair(QStringLiteral("rId1"), packagetest::mainPart(GetParam().kind)));
}

INSTANTIATE_TEST_SUITE_P(Cases, FallbackRelationshipsTest,
    testing::Values(FallbackCase { "BrokenWordProcessing", Kind::WordProcessing, false },
        FallbackCase { "BrokenSpreadsheet", Kind::Spreadsheet, false },
        FallbackCase { "BrokenPresentation", Kind::Presentation, false },
        FallbackCase { "MissingPresentation", Kind::Presentation, true }),
    [](const testing::TestParamInfo<FallbackCase>& param) { return param.param.label; });

TEST_F(CustomPropsTest, NewRelationshipIdNeverRepeatsAnExistingOne)
{
    Entries entries = packagetest::makePackage(Kind::WordProcessing);
    QByteArray rels = packagetest::entry(entries, kRels);
    // There are still three relationships, but one now uses rId4. An id made from their number
    // would be rId4 again and clash, so the new one has to go above the highest and becomes rId5.
    rels.replace("Id=\"rId2\"", "Id=\"rId4\"");
    packagetest::setEntry(entries, kRels, rels);
    const QString source = writeSource(entries);

    const Answer answer = run(source, { { "k", "v" } });

    ASSERT_EQ(answer.successes, 1) << answer.info.desc.toStdString();
    EXPECT_EQ(packagetest::packageProblems(source, answer.output, kNewPartMayChange), QStringList());
    EXPECT_EQ(packagetest::readRelationships(answer.output).last(), qMakePair(QStringLiteral("rId5"), kCustom));
}

TEST_F(CustomPropsTest, PartStoredInAnotherLetterCaseIsReplacedNotDuplicated)
{
    const QString oddName = QStringLiteral("docProps/Custom.xml");
    Entries entries = packagetest::makePackage(Kind::WordProcessing, { { "A", 2, "old" } });
    // Renames the part in the texts that refer to it and then in the entry list. The line after
    // the loop relies on makePackage putting the custom part last.
    for (auto& item : entries)
        item.second.replace("docProps/custom.xml", oddName.toUtf8());
    entries.last().first = oddName;
    const QString source = writeSource(entries);

    const Answer answer = run(source, { { "A", "new" } });

    ASSERT_EQ(answer.successes, 1) << answer.info.desc.toStdString();
    // Part names in an office package are compared without regard to case, so a second entry named
    // docProps/custom.xml would be a duplicate. The replaced part keeps the spelling it had.
    EXPECT_EQ(packagetest::packageProblems(source, answer.output, { oddName }), QStringList());
    EXPECT_EQ(describe(packagetest::readCustomProps(answer.output)), "A(2)=new");
}

TEST_F(CustomPropsTest, ExistingCopyIsReusedOnlyWhenCurrentAndHoldingTheProperties)
{
    const QString source = writeSource(packagetest::makePackage(Kind::WordProcessing));
    const QString output = outputOf(source);

    ASSERT_EQ(run(source, { { "k", "v1" } }).successes, 1);

    // The copy is up to date with the source but holds v1, so its age alone must not be enough to
    // reuse it.
    const Answer changed = run(source, { { "k", "v2" } });
    EXPECT_EQ(changed.successes, 1);
    EXPECT_FALSE(changed.synchronous);
    EXPECT_EQ(packagetest::readCustomProps(output).last().value, "v2");
    EXPECT_EQ(events().size(), 2);

    // Reading the copy to reuse it is the worker's job, not the caller's.
    const QByteArray written = fileBytes(output);
    const QDateTime writtenAt = QFileInfo(output).lastModified();
    const Answer same = run(source, { { "k", "v2" } });
    EXPECT_EQ(same.successes, 1);
    EXPECT_FALSE(same.synchronous);
    EXPECT_TRUE(same.onCallerThread);
    EXPECT_EQ(fileBytes(output), written);
    // An unchanged time shows that the copy was not even written again with the same bytes.
    EXPECT_EQ(QFileInfo(output).lastModified(), writtenAt);
    EXPECT_EQ(events().size(), 3);

    // A source changed after the copy was written makes the copy stale.
    QFile file(source);
    // ReadWrite opens the source without truncating it. The time is set a minute ahead, so the
    // source counts as newer than the copy however coarse the file system's times are.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    const Answer stale = run(source, { { "k", "v2" } });
    EXPECT_EQ(stale.successes, 1);
    EXPECT_FALSE(stale.synchronous);
    EXPECT_EQ(events().size(), 4);
    EXPECT_EQ(packagetest::packageProblems(source, output, kNewPartMayChange), QStringList());
}

TEST_F(CustomPropsTest, SubDirNamingTheSourceFolderNeverTouchesTheSource)
{
    const QString source = writeSource(packagetest::makePackage(Kind::WordProcessing));
    const QByteArray sourceBytes = fileBytes(source);
    // With either value the output path leads to the source itself, so writing a copy would
    // replace the document being read. The call has to refuse with code 2.
    for (const QString& subDir : { QString(), QStringLiteral(".") }) {
        const Answer answer = run(source, { { "k", "v" } }, subDir);
        EXPECT_EQ(answer.successes, 0) << subDir.toStdString();
        ASSERT_EQ(answer.errors, 1) << subDir.toStdString();
        EXPECT_EQ(answer.info.code, 2);
        EXPECT_EQ(answer.info.desc, QStringLiteral("file %1 to %2 copy failed").arg(source, outputOf(source, subDir)));
    }
    EXPECT_EQ(fileBytes(source), sourceBytes);
}

TEST_F(CustomPropsTest, DebugFilePathSwapsTheDocumentOnlyInDebugBuilds)
{
    const QString other = writeSource(packagetest::makePackage(Kind::Spreadsheet), QStringLiteral("other.xlsx"));
    // The document named here is processed instead of the given one if the library is a debug
    // build. The branch below is chosen by QT_NO_DEBUG in this test, so both must be built in the
    // same mode.
    writeDebugSettings({ { "debugFilePath", other } });
    const QString source = writeSource(packagetest::makePackage(Kind::WordProcessing));

    const Answer answer = run(source, { { "k", "v" } });

    ASSERT_EQ(answer.successes, 1) << answer.info.desc.toStdString();
#ifdef QT_NO_DEBUG
    EXPECT_EQ(answer.source, source);
    EXPECT_FALSE(QFileInfo::exists(outputOf(other)));
#else
    EXPECT_EQ(answer.source, other);
#endif
    EXPECT_EQ(answer.output, outputOf(answer.source));
}

// Every file below dir with its bytes.
QMap<QString, QByteArray> filesBelow(const QString& dir)
{
    QMap<QString, QByteArray> files;
    // Hidden files count, so a leftover temporary file shows up. Folders are not listed, so an
    // empty subfolder made before a failure is not taken for a change.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(dir).relativeFilePath(path), fileBytes(path));
    }
    return files;
}

// The names of props that the custom part of path lacks or holds with another value.
QStringList propsNotHeld(const QString& path, const QHash<QString, QString>& props)
{
    // The marker used as default keeps a property that is absent apart from one with an empty
    // value. Further properties in the copy are not reported.
    QHash<QString, QString> held;
    for (const CustomProperty& property : packagetest::readCustomProps(path))
        held.insert(property.name, property.value);
    QStringList missing;
    for (auto it = props.cbegin(); it != props.cend(); ++it) {
        if (held.value(it.key(), QStringLiteral("<none>")) != it.value())
            missing << QStringLiteral("%1=%2 (holds %3)").arg(it.key(), it.value(), held.value(it.key(), "<none>"));
    }
    return missing;
}

// Holds A(2) and B(5) under the prefixes cp and v. XML leaves prefixes free to choose, so a reader
// has to go by the namespace behind them.
const QByteArray kPrefixedCustom
    = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<cp:Properties "
      "xmlns:cp=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
      "xmlns:v=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
      "<cp:property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"A\">"
      "<v:lpwstr>old</v:lpwstr></cp:property>"
      "<cp:property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"5\" name=\"B\">"
      "<v:lpwstr>kept</v:lpwstr></cp:property></cp:Properties>";

// One hostile input: the calls made at once (each with its properties) and the code each must
// answer. Whatever the case, a success means the copy holds the caller's properties when the
// callback runs, and an error leaves every file as it was.
struct Hostile {
    QString source;
    QString subDir = QStringLiteral("custom");
    QList<QHash<QString, QString>> calls = { { { "k", "v" } } };
    // The code expected of every call in the case; 0 stands for success.
    int code = 0;
    // What else must hold once every call has answered.
    std::function<void(const QString& output)> check;
};

struct HostileCase {
    const char* label;
    // A function and not a ready value, because the input goes into the test's own temporary
    // folder, which exists only once the test runs. The lambdas in the table must not capture
    // anything, or they would not convert to this pointer.
    Hostile (*setup)(const QString& dir);
};

QString writeSourceIn(const QString& dir, const Entries& entries, const QString& name = QStringLiteral("doc.docx"))
{
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name);
    EXPECT_TRUE(packagetest::writePackage(path, entries));
    return path;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // ASSERT needs a function that returns nothing. A failure ends this helper but not the setup
    // that called it, though the test is still marked as failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

Hostile escapingSubDir(const QString& dir, const QString& subDir)
{
    Hostile hostile;
    hostile.source = writeSourceIn(dir + QStringLiteral("/docs"), packagetest::makePackage(Kind::WordProcessing));
    // With ".." as subDir, the output for docs/doc.docx would be this very file, so its bytes show
    // whether the call reached outside the source's folder.
    writeFile(dir + QStringLiteral("/doc.docx"), "the parent folder's own file");
    hostile.subDir = subDir;
    hostile.code = 2;
    return hostile;
}

// A readable custom part holding A (pid 2) and B (pid 5), given A and C: A changes, B stays.
Hostile mergedCustomPart(const QString& dir, const QByteArray& custom)
{
    // Made with a property first, so that the package declares and links a custom part; then the
    // body of that part is exchanged.
    Entries entries = packagetest::makePackage(Kind::WordProcessing, { { "A", 2, "old" } });
    packagetest::setEntry(entries, kCustom, custom);
    Hostile hostile;
    hostile.source = writeSourceIn(dir, entries);
    hostile.calls = { { { "A", "x" }, { "C", "y" } } };
    // Captures the path by value, because hostile is local to this function while the check runs
    // at the end of the test.
    hostile.check = [source = hostile.source](const QString& output) {
        EXPECT_EQ(packagetest::packageProblems(source, output, { kCustom }), QStringList());
        EXPECT_EQ(describe(packagetest::readCustomProps(output)), "A(2)=x, B(5)=kept, C(6)=y");
    };
    return hostile;
}

// About 100 KB packed, 64 MiB of empty elements unpacked in the XML part partName.
Hostile inflationBomb(const QString& dir, const QString& partName)
{
    Entries entries = packagetest::makePackage(Kind::WordProcessing, { { "A", 2, "old" } });
    QByteArray part = packagetest::entry(entries, partName);
    // Inserted before the last closing tag, so the XML stays well-formed and the size is the only
    // reason to refuse it.
    part.insert(part.lastIndexOf("</"), QByteArray("<a/>").repeated(16 * 1024 * 1024));
    packagetest::setEntry(entries, partName, part);
    Hostile hostile;
    hostile.source = writeSourceIn(dir, entries);
    hostile.code = 4;
    return hostile;
}

const HostileCase kHostileCases[] = {
    { "PrefixedRoot", [](const QString& dir) { return mergedCustomPart(dir, kPrefixedCustom); } },
    // The elements lose their prefix; the declarations stay unused.
    { "RootWithoutNamespace",
        [](const QString& dir) { return mergedCustomPart(dir, QByteArray(kPrefixedCustom).replace("cp:", "")); } },
    { "InflationBomb", [](const QString& dir) { return inflationBomb(dir, kCustom); } },
    { "InflationBombInTheRelationships", [](const QString& dir) { return inflationBomb(dir, kRels); } },
    { "PartOverTheSetLimit",
        [](const QString& dir) {
            // A hundred properties pass the limit of 4096 bytes as soon as each takes 41, which
            // tags, name and value together do. The limit stays set until the next SetUp removes
            // it.
            QList<CustomProperty> many;
            for (int i = 0; i < 100; ++i)
                many.append({ QStringLiteral("name%1").arg(i), i + 2, QStringLiteral("value") });
            writeDebugSettings({ { "maxPartBytes", 4096 } });
            Hostile hostile;
            hostile.source = writeSourceIn(dir, packagetest::makePackage(Kind::Spreadsheet, many));
            hostile.code = 4;
            return hostile;
        } },
    { "SubDirOfTheParent", [](const QString& dir) { return escapingSubDir(dir, QStringLiteral("..")); } },
    { "SubDirBesideTheFolder", [](const QString& dir) { return escapingSubDir(dir, QStringLiteral("../escape")); } },
    { "SubDirOfTwoLevels", [](const QString& dir) { return escapingSubDir(dir, QStringLiteral("custom/inner")); } },
    { "UnrelatedFileAtTheOutputOfAFailure",
        [](const QString& dir) {
            Entries entries = packagetest::makePackage(Kind::WordProcessing);
            packagetest::setEntry(entries, kContentTypes, QByteArray());
            Hostile hostile;
            hostile.source = writeSourceIn(dir, entries);
            // The file already at the output path has to survive the failure, so nothing may write
            // to or remove that path before the package has proved sound.
            writeFile(dir + QStringLiteral("/custom/doc.docx"), "someone else's notes");
            hostile.code = 3;
            return hostile;
        } },
    { "UnrelatedFileAtTheOutputOfASuccess",
        [](const QString& dir) {
            Hostile hostile;
            hostile.source = writeSourceIn(dir, packagetest::makePackage(Kind::WordProcessing));
            writeFile(dir + QStringLiteral("/custom/doc.docx"), "someone else's notes");
            // The file in the way is replaced by a proper copy, and no second file, such as a
            // temporary one, may remain beside it.
            hostile.check = [source = hostile.source](const QString& output) {
                EXPECT_EQ(packagetest::packageProblems(source, output, kNewPartMayChange), QStringList());
                EXPECT_EQ(filesBelow(QFileInfo(output).absolutePath()).keys(), QStringList { "doc.docx" });
            };
            return hostile;
        } },
    { "ConcurrentCallsForOneCopy",
        [](const QString& dir) {
            // Enough data that the writes of the calls overlap when nothing keeps them apart.
            Entries entries = packagetest::makePackage(Kind::Presentation);
            packagetest::setEntry(entries, QStringLiteral("ppt/media/image1.bin"), QByteArray(4 << 20, 'x'));
            Hostile hostile;
            hostile.source = writeSourceIn(dir, entries, QStringLiteral("deck.pptx"));
            // Drops the default call, so just the six made here run. They differ in k but share
            // one output path, and each caller must find its own k in the copy at the moment its
            // callback runs.
            hostile.calls.clear();
            for (int i = 0; i < 6; ++i)
                hostile.calls.append({ { "k", QStringLiteral("call %1").arg(i) }, { "same", "s" } });
            return hostile;
        } },
};

// gtest picks this by the argument's type to print a parameter. Without it the raw bytes of the
// pointers would be printed, which can change from run to run.
void PrintTo(const HostileCase& hostileCase, std::ostream* out)
{
    *out << hostileCase.label;
}

class HostileTest : public CustomPropsTest, public testing::WithParamInterface<HostileCase> { };

TEST_P(HostileTest, AnswersTrulyAndTouchesNoOtherFile)
{
    const Hostile hostile = GetParam().setup(m_dir.path());
    // Taken after the setup, so the files the case prepared are part of the state that an error
    // must leave alone.
    const QMap<QString, QByteArray> before = filesBelow(m_dir.path());
    const QString output = outputOf(hostile.source, hostile.subDir);

    QList<std::shared_ptr<Answer>> answers;
    QStringList untrue;
    // The calls are started without waiting for an answer in between, so they can overlap. The
    // properties are checked inside the success callback, because a later call may rightly replace
    // the copy straight after it.
    for (const QHash<QString, QString>& props : hostile.calls) {
        answers.append(start(hostile.source, props, hostile.subDir, 60000,
            [&untrue, props](const QString& copy) { untrue << propsNotHeld(copy, props); }));
    }
    ASSERT_TRUE(pivratest::waitFor(
        [&answers] {
            return std::all_of(
                answers.cbegin(), answers.cend(), [](const auto& answer) { return answer->count() > 0; });
        },
        60000));
    settle(50);

    for (const auto& answer : answers) {
        ASSERT_EQ(answer->count(), 1);
        EXPECT_EQ(answer->info.code, hostile.code == 0 ? -1 : hostile.code) << answer->info.desc.toStdString();
        if (hostile.code == 0) {
            EXPECT_EQ(answer->output, output);
        }
    }
    EXPECT_EQ(untrue, QStringList());
    if (hostile.code != 0) {
        EXPECT_EQ(filesBelow(m_dir.path()), before);
    }
    if (hostile.check)
        hostile.check(output);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileTest, testing::ValuesIn(kHostileCases),
    [](const testing::TestParamInfo<HostileCase>& param) { return param.param.label; });

// Reads size bytes, at most 4, from the last and highest one down: the bytes 34 12 give 0x12 and
// then 0x1234. The cast to uchar keeps bytes from 0x80 up from being sign-extended.
quint32 le(const QByteArray& bytes, int at, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | uchar(bytes.at(at + i));
    return value;
}

// The reverse of le(), for up to 8 bytes: 0x1234 gives 34 12 with size 2 and 34 12 00 00 with size
// 4.
QByteArray leBytes(quint64 value, int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xff));
    return bytes;
}

void setLe(QByteArray& bytes, int at, quint64 value, int size)
{
    // Replaces as many bytes as it writes, so the fields behind it do not move.
    bytes.replace(at, size, leBytes(value, size));
}

// Rewrites the package (as libzip writes it: directory in file order, no comment) into another
// valid layout; false when it cannot.
using Layout = bool (*)(QByteArray& package);

// As a streaming writer leaves it: sizes and CRC of each entry in a data descriptor after its data.
bool withDataDescriptors(QByteArray& package)
{
    const int end = package.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        return false;
    // In the end record, offset 16 holds the position of the directory and offset 10 the number of
    // entries.
    int at = int(le(package, end + 16, 4));
    const int count = int(le(package, end + 10, 2));
    QByteArray data;
    QByteArray directory;
    for (int index = 0; index < count; ++index) {
        // A directory record is 46 fixed bytes followed by name, extra field and comment, whose
        // lengths are at 28, 30 and 32.
        QByteArray record
            = package.mid(at, 46 + int(le(package, at + 28, 2) + le(package, at + 30, 2) + le(package, at + 32, 2)));
        const int offset = int(le(record, 42, 4));
        // The local header has its own name and extra lengths, which can differ from those in the
        // directory, so they are read from there.
        const int headerSize = 30 + int(le(package, offset + 26, 2) + le(package, offset + 28, 2));
        QByteArray header = package.mid(offset, headerSize);
        // CRC, packed size and unpacked size, four bytes each. They move behind the data, zeros
        // take their place in the header, and bit 3 of the flags announces this in both the header
        // and the directory record. The packed size, at offset 4 in here, tells how much data to
        // copy.
        const QByteArray sizes = header.mid(14, 12);
        header[6] = char(header[6] | 0x08);
        header.replace(14, 12, QByteArray(12, '\0'));
        record[8] = char(record[8] | 0x08);
        // Must come before the entry is appended, while data.size() is still the place where its
        // header will start. Each descriptor adds 16 bytes, 4 of signature and 12 of values, so
        // the second entry moves by 16 and the third by 32.
        setLe(record, 42, quint64(data.size()), 4);
        data += header + package.mid(offset + headerSize, int(le(sizes, 4, 4))) + QByteArray("PK\x07\x08", 4) + sizes;
        directory += record;
        at += record.size();
    }
    // The directory records keep their length, so in the 22-byte end record only the directory's
    // position has to change.
    QByteArray record = package.mid(end, 22);
    setLe(record, 16, quint64(data.size()), 4);
    package = data + directory + record;
    return true;
}

// With a ZIP64 end record and its locator before the end record.
bool withZip64End(QByteArray& package)
{
    const int end = package.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        return false;
    const quint64 count = le(package, end + 10, 2);
    // The record is 56 bytes long, and its size field says 44 because it leaves out the signature
    // and itself, 12 bytes. Then come version 45 twice, two zero disk numbers, the entry count
    // twice, and the size and position of the directory.
    const QByteArray zip64 = QByteArray("PK\x06\x06", 4) + leBytes(44, 8) + leBytes(45, 2) + leBytes(45, 2)
        + leBytes(0, 8) + leBytes(count, 8) + leBytes(count, 8) + leBytes(le(package, end + 12, 4), 8)
        + leBytes(le(package, end + 16, 4), 8);
    // Points to the ZIP64 record, which starts where the old end record stood. Both pieces go in
    // behind the directory, so the positions stored in the package stay right.
    const QByteArray locator = QByteArray("PK\x06\x07", 4) + leBytes(0, 4) + leBytes(quint64(end), 8) + leBytes(1, 4);
    package.insert(end, zip64 + locator);
    return true;
}

struct LayoutCase {
    const char* label;
    // Null leaves the package as writePackage made it.
    Layout layout;
};

void PrintTo(const LayoutCase& layoutCase, std::ostream* out)
{
    *out << layoutCase.label;
}

class LayoutTest : public CustomPropsTest, public testing::WithParamInterface<LayoutCase> { };

TEST_P(LayoutTest, UnchangedEntriesKeepTheirStoredData)
{
    Entries entries = packagetest::makePackage(Kind::WordProcessing, { { "A", 2, "old" } });
    packagetest::setEntry(entries, QStringLiteral("word/media/image1.png"), QByteArray(64 * 1024, 'p'));
    const QString source = QDir(m_dir.path()).filePath(QStringLiteral("doc.docx"));
    ASSERT_TRUE(packagetest::writePackage(source, entries, { QStringLiteral("word/media/image1.png") }));
    if (GetParam().layout) {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray package = file.readAll();
        ASSERT_TRUE(GetParam().layout(package));
        // Reading left the position at the end and resize() does not move it, so without seek(0)
        // the new bytes would start behind a gap. The file closes with this block, before the call
        // reads it.
        ASSERT_TRUE(file.resize(0) && file.seek(0) && file.write(package) == package.size());
    }

    const Answer answer = run(source, { { "A", "new" } });

    ASSERT_EQ(answer.successes, 1) << answer.info.desc.toStdString();
    QHash<QString, QString> before = packagetest::entryStorage(source);
    QHash<QString, QString> after = packagetest::entryStorage(answer.output);
    // Two empty results would compare equal and prove nothing. The custom part is then taken out
    // of both, since it is the one entry that gets new data.
    ASSERT_FALSE(before.isEmpty());
    before.remove(kCustom);
    after.remove(kCustom);
    EXPECT_EQ(after, before);
    EXPECT_EQ(packagetest::packageProblems(source, answer.output, { kCustom }), QStringList());
    const QList<CustomProperty> props = packagetest::readCustomProps(answer.output);
    ASSERT_EQ(props.size(), 1);
    EXPECT_EQ(props[0].value, QStringLiteral("new"));
}

const LayoutCase kLayoutCases[] = {
    { "AsWritten", nullptr },
    { "DataDescriptors", withDataDescriptors },
    { "Zip64EndRecord", withZip64End },
};

INSTANTIATE_TEST_SUITE_P(Layouts, LayoutTest, testing::ValuesIn(kLayoutCases),
    [](const testing::TestParamInfo<LayoutCase>& param) { return param.param.label; });

} // namespace
