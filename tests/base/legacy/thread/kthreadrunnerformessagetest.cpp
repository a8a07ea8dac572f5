/*
 * Starts a KThreadRunnerForMessage, whose worker thread owns a window, and checks what reaches its
 * receivers when WM_COPYDATA is sent from this process, another thread or another process.
 * Creation is asynchronous, so tests wait for its log line before they look the window up by class
 * and window name. Recording receivers note each message and the thread it came in on. The later
 * tests cover the window's end, with an idle or a busy worker, and a creation that fails. Log and
 * window records are shared by the process and are cleared where old entries would mislead a
 * check.
 */
#include "base/legacy/thread/kthreadrunnerformessage.h"
#include "control/recorder.h"
#include "control/threadcontrol.h"
#include "control/windowcontrol.h"
#include "support/testenvironment.h"
#include "win/copydatasender.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>

using pivra::base::KThreadRunnerForMessage;

namespace {

const QString kClassName = QStringLiteral("DCDF7F48-842B-461A-8728-48A398E28834_pivra");
const QString kWindowName = QStringLiteral("ThreadRunnerWindow_pivra");

HWND findRunnerWindow()
{
    // utf16() returns a null-terminated buffer owned by the string. The names are constants of
    // this file, so the pointers stay valid during the call.
    return FindWindowW(reinterpret_cast<LPCWSTR>(kClassName.utf16()), reinterpret_cast<LPCWSTR>(kWindowName.utf16()));
}

// The notification method is invokable by name through Qt's meta-object system. The
// threadrunner_sync property selects the delivery: true runs the method directly on the worker,
// false runs it in the thread the receiver lives in. The mutex is needed because the worker may
// append while the test thread is counting.
class RecordingReceiver : public QObject {
    Q_OBJECT
public:
    explicit RecordingReceiver(bool sync) { setProperty("threadrunner_sync", sync); }

    Q_INVOKABLE void threadRunnerNotify(const QVariantMap& message)
    {
        QMutexLocker lock(&mutex);
        messages.append(message);
        threads.append(QThread::currentThread());
    }

    int count()
    {
        QMutexLocker lock(&mutex);
        return messages.size();
    }

    QMutex mutex;
    QList<QVariantMap> messages;
    QList<QThread*> threads;
};

class MessageRunnerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Endpoints live in the temporary folder: one of its own keeps parallel test processes apart.
        ASSERT_TRUE(tempDir.isValid());
        previousTmp = qgetenv("TMPDIR");
        // Must be set before a runner starts, since the endpoint is placed in the folder named
        // here.
        qputenv("TMPDIR", tempDir.path().toLocal8Bit());
        // startRunner() recognises the window by its log line, so a line left by an earlier test
        // would end that wait too soon.
        control::clearRecords();
        control::clearWindowRecords();
    }

    void TearDown() override
    {
        // The runner goes first, while TMPDIR still names the folder in which its endpoint was
        // made.
        runner.reset();
        qputenv("TMPDIR", previousTmp);
    }

    // Makes the runner, waits for its window and returns the handle, or null if the lookup finds
    // none. The expectations in here do not stop the calling test, so callers assert on the handle
    // themselves.
    HWND startRunner()
    {
        runner = std::make_unique<KThreadRunnerForMessage>();
        EXPECT_TRUE(runner->init());
        // The log line is the last step of making the window.
        EXPECT_TRUE(pivratest::waitFor([]() {
            return !control::findLogLines(QStringLiteral("pivra"), QStringLiteral("createMessageWindow")).isEmpty();
        }));
        return findRunnerWindow();
    }

    QTemporaryDir tempDir;
    QByteArray previousTmp;
    std::unique_ptr<KThreadRunnerForMessage> runner;
};

TEST_F(MessageRunnerTest, TheWindowIsMadeOnTheWorkerAndLogged)
{
    const HWND window = startRunner();
    ASSERT_NE(window, nullptr);
    const auto lines = control::findLogLines(QStringLiteral("pivra"), QStringLiteral("createMessageWindow"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.front().level, "info");
    // The handle fills %1 first; the call with two arguments then replaces %2 and %3 in one pass,
    // so text inside a name is not taken for a placeholder.
    EXPECT_EQ(lines.front().text,
        QStringLiteral("KThreadRunnerForMessage::createMessageWindow  hwnd: %1 classname %2 windowName %3")
            .arg(reinterpret_cast<quintptr>(window))
            .arg(kClassName, kWindowName));
    EXPECT_EQ(control::allowedWindowMessages(), QList<unsigned>({ WM_COPYDATA }));

    // Only the owner may read or write the endpoint.
    const QFileInfo endpoint(QDir(tempDir.path()).filePath(copydata::endpointName(kClassName, kWindowName)));
    ASSERT_TRUE(endpoint.exists());
    // The mask keeps the group and other bits and drops the owner's. Mode 0600 leaves nothing and
    // passes, while 0640 would leave ReadGroup and fail.
    EXPECT_EQ(endpoint.permissions()
            & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeGroup
                | QFile::ExeOther),
        QFile::Permissions());
}

TEST_F(MessageRunnerTest, ACopyDataFromAnotherProcessReachesEveryReceiver)
{
    ASSERT_NE(startRunner(), nullptr);
    RecordingReceiver direct(true);
    RecordingReceiver queued(false);
    runner->addReceiver(&direct);
    runner->addReceiver(&queued);

    QProcess sender;
    // The child process inherits the changed TMPDIR and therefore looks for the endpoint in the
    // same folder.
    sender.start(QCoreApplication::applicationDirPath() + QStringLiteral("/pivra_sendcopydata"),
        { kClassName, kWindowName, QStringLiteral("7"), QStringLiteral("abc") });
    ASSERT_TRUE(sender.waitForFinished(10000)) << qPrintable(sender.errorString());
    EXPECT_EQ(sender.exitCode(), 0) << sender.readAllStandardError().constData();
    EXPECT_EQ(sender.readAllStandardOutput().trimmed(), "1");

    // The queued receiver lives in this thread and gets its call only when the event loop turns
    // here, so it is the one to wait for. The direct receiver was called on the worker and needs
    // no such turn.
    ASSERT_TRUE(pivratest::waitFor([&queued]() { return queued.count() == 1; }));
    const QVariantMap expected { { "runner", "message" },
        { "message", QVariantMap { { "type", 7 }, { "content", "abc" } } } };
    ASSERT_EQ(direct.count(), 1);
    EXPECT_EQ(direct.messages.front(), expected);
    EXPECT_EQ(queued.messages.front(), expected);
    EXPECT_EQ(queued.messages.front().value("message").toMap().value("type").toULongLong(), 7u);
    EXPECT_NE(direct.threads.front(), QThread::currentThread()) << "a direct receiver runs on the window's thread";
    EXPECT_EQ(queued.threads.front(), QThread::currentThread());
}

TEST_F(MessageRunnerTest, AnEmptyDataBlockGivesEmptyContent)
{
    ASSERT_NE(startRunner(), nullptr);
    RecordingReceiver receiver(true);
    runner->addReceiver(&receiver);
    std::intptr_t result = 0;
    // The type has 40 bits set, so a cut to 32 bits on the way would give 0xFFFFFFFF and fail the
    // last check. The return value tells whether the message was delivered; the window's own
    // answer arrives separately in result.
    ASSERT_TRUE(copydata::send(kClassName, kWindowName, 0xFFFFFFFFFFull, QByteArray(), &result));
    EXPECT_EQ(result, 1);
    ASSERT_EQ(receiver.count(), 1);
    const QVariantMap message = receiver.messages.front().value("message").toMap();
    EXPECT_EQ(message.value("content").toString(), QString());
    EXPECT_EQ(message.value("type").toULongLong(), 0xFFFFFFFFFFull);
}

TEST_F(MessageRunnerTest, OtherMessagesGoToTheDefaultProcedure)
{
    const HWND window = startRunner();
    ASSERT_NE(window, nullptr);
    RecordingReceiver receiver(true);
    runner->addReceiver(&receiver);
    // Cleared after the window was made, so that messages handled during its creation do not
    // appear in the list checked below.
    control::clearWindowRecords();
    // SendMessageW returns after the window procedure has handled the message, so the records can
    // be checked without waiting.
    EXPECT_EQ(SendMessageW(window, WM_USER + 1, 2, 3), 0);
    EXPECT_EQ(control::defWindowProcMessages(), QList<unsigned>({ WM_USER + 1 }));
    EXPECT_EQ(receiver.count(), 0);
}

TEST_F(MessageRunnerTest, NothingArrivesBeforeTheWindowIsMade)
{
    // init() is left out, so there is a runner object but no window, and the send has to fail.
    runner = std::make_unique<KThreadRunnerForMessage>();
    EXPECT_FALSE(copydata::send(kClassName, kWindowName, 7, "abc", nullptr, 500));
    EXPECT_EQ(findRunnerWindow(), nullptr);
}

TEST_F(MessageRunnerTest, DestructionRemovesTheWindowSoANewRunnerCanMakeItAgain)
{
    const HWND first = startRunner();
    ASSERT_NE(first, nullptr);
    runner.reset();
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(findRunnerWindow(), nullptr);
    EXPECT_FALSE(copydata::send(kClassName, kWindowName, 7, "abc", nullptr, 500));

    // Without this the wait in startRunner() would be satisfied by the first runner's line, and
    // the second window might not exist yet.
    control::clearRecords();
    ASSERT_NE(startRunner(), nullptr);
    EXPECT_TRUE(control::findLogLines(QStringLiteral("pivra"), QStringLiteral("error")).isEmpty());
    EXPECT_TRUE(copydata::send(kClassName, kWindowName, 7, "abc"));
}

TEST_F(MessageRunnerTest, AWorkerBusyPastTheDestroyWaitEndsTheWindowAfterItsTaskWithoutTheRunner)
{
    const HWND window = startRunner();
    ASSERT_NE(window, nullptr);
    RecordingReceiver direct(true);
    runner->addReceiver(&direct);

    QSemaphore started;
    QSemaphore release;
    runner->postTask(
        [&started, &release](const volatile bool&) {
            started.release();
            release.acquire();
        },
        KThreadTaskLocation("kthreadrunnerformessagetest", __FILE__, __LINE__));
    ASSERT_TRUE(started.tryAcquire(1, 5000));
    // A message waiting for the busy worker while the runner goes: it must not reach the runner.
    std::atomic<LRESULT> answer { -1 };
    std::thread sender([window, &answer]() {
        static char bytes[] = "abc";
        // The length 3 leaves out the terminating zero. The structure can live on this thread's
        // stack because SendMessageW blocks until the message has been answered, which is also why
        // the call needs a thread of its own.
        COPYDATASTRUCT data { 7, 3, bytes };
        answer = SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    });
    // Frees the worker in any case, so that a destructor waiting for it cannot hang the test.
    QSemaphore stopReleaser;
    std::thread releaser([&stopReleaser, &release]() {
        stopReleaser.tryAcquire(1, 6000);
        release.release();
    });

    QElapsedTimer clock;
    clock.start();
    runner.reset();
    const qint64 elapsed = clock.elapsed();
    // Has to come before the joins. The releaser sleeps until this signal or its 6 second limit,
    // and the sender cannot return before the worker is free to answer.
    stopReleaser.release();
    releaser.join();
    sender.join();

    EXPECT_LT(elapsed, 3000) << "the destructor waited for the busy worker";
    // A handled message is answered with 1 and the variable starts at -1, so 0 shows that the call
    // returned without the message having been taken.
    EXPECT_EQ(answer.load(), 0) << "the window answered for the destroyed runner";
    EXPECT_EQ(direct.count(), 0);
    EXPECT_TRUE(pivratest::waitFor([window]() { return !IsWindow(window); })) << "the window outlived the task";
    EXPECT_TRUE(pivratest::waitFor([]() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return control::livingThreadPosters() == 0;
    }));
}

// Returning 0 for WM_NCCREATE makes the window creation fail with a null handle. Other messages
// get the default treatment.
LRESULT refuseCreation(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return message == WM_NCCREATE ? 0 : DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(MessageRunnerTest, AFailedWindowIsLoggedWithTheErrorCode)
{
    // A class of the same name whose procedure refuses every window.
    WNDCLASSEXW refusing {};
    refusing.cbSize = sizeof(WNDCLASSEXW);
    refusing.lpfnWndProc = &refuseCreation;
    refusing.hInstance = GetModuleHandleW(nullptr);
    refusing.lpszClassName = reinterpret_cast<LPCWSTR>(kClassName.utf16());
    // Registered before the runner starts, so the runner finds the class name taken and its window
    // is created with the refusing procedure.
    ASSERT_NE(RegisterClassExW(&refusing), 0);

    runner = std::make_unique<KThreadRunnerForMessage>();
    ASSERT_TRUE(runner->init());
    // startRunner() is not used because it would stop waiting at the first log line. The failure
    // writes two lines, the usual one with handle 0 and then the error, and the wait is for the
    // second.
    ASSERT_TRUE(pivratest::waitFor([]() {
        return !control::findLogLines(QStringLiteral("pivra"), QStringLiteral("createMessageWindow error")).isEmpty();
    }));
    const auto lines = control::findLogLines(QStringLiteral("pivra"), QStringLiteral("createMessageWindow"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].text.contains(QStringLiteral(" hwnd: 0 classname "))) << qPrintable(lines[0].text);
    EXPECT_EQ(lines[1].text,
        QStringLiteral("KThreadRunnerForMessage::createMessageWindow error %1").arg(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(findRunnerWindow(), nullptr);
    EXPECT_TRUE(control::allowedWindowMessages().isEmpty());

    // Destroyed before the class is unregistered, so the check below sees what the destructor left
    // behind; it would fail if the runner had removed the class.
    runner.reset();
    // The runner did not register the class, so it left it alone.
    EXPECT_TRUE(UnregisterClassW(refusing.lpszClassName, refusing.hInstance));
}

} // namespace

#include "kthreadrunnerformessagetest.moc"
