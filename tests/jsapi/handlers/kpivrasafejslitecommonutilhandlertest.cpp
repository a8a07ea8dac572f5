/*
 * Sends page calls through a web view container to KPivraSafeJsLiteCommonUtilHandler and checks
 * both the JSON answer and what got past the handler. Where it should behave like
 * KPivraCommonUtilHandler, the same call also goes to that handler on a second page and the
 * results are compared. Effects are read back from the control namespace, which logs util calls
 * and app runs, and from a UrlCatcher that takes the place of the browser. Both pages share that
 * log, so it is cleared between calls that are compared. The other tests cover the limits on URLs,
 * file names, method names and download folders.
 */
#include "jsapi/handlers/kpivrasafejslitecommonutilhandler.h"

#include "control/appscontrol.h"
#include "control/plaxcontrol.h"
#include "control/qlolitecontrol.h"
#include "jsapi/handlers/kpivracommonutilhandler.h"
#include "qlolite/kxcommonjsapi.h"
#include "qlolite/kxwebviewcontainer.h"
#include "support/utilhandlerfixtures.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QUrl>

namespace {

// An empty map becomes "{}", so a call without arguments still sends a JSON object.
QString json(const QVariantMap& map)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact));
}

// Parses the text and writes it again in compact form, so that spacing and key order, which
// QJsonObject sorts, cannot make equal answers differ. Text that is not a JSON object, an array
// included, comes back unchanged.
std::string normalised(const QString& text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    return doc.isObject() ? doc.toJson(QJsonDocument::Compact).toStdString() : text.toStdString();
}

// Parent folders are created first, since QFile::open makes the file but not its directory.
QString writeFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    return path;
}

// Keeps the first half of each logged pair, for tests that care which util functions were reached
// and in what order, but not with what arguments.
QStringList utilCallNames()
{
    QStringList names;
    for (const auto& call : control::utilCalls())
        names << call.first;
    return names;
}

using pivratest::PlainJsApi;
using pivratest::UrlCatcher;

// The safe handler as "common.util" of one page, the plain common util handler of another, and the
// URL check's default list (https on the store's domain).
class SafeCommonUtilHandlerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Qt keeps URL handlers per scheme for the whole process. With this one set, an https
        // address given to QDesktopServices::openUrl goes to the catcher's open slot; TearDown
        // unsets it while catcher still exists.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        safeApi = new PlainJsApi(&safeContainer);
        // Both handlers are registered under the same name, so each sits on an api and container
        // of its own, and the choice of container decides which one a call tests.
        safeApi->setHandler(QStringLiteral("common.util"), new KPivraSafeJsLiteCommonUtilHandler(safeApi, safeApi));
        plainApi = new PlainJsApi(&plainContainer);
        plainApi->setHandler(QStringLiteral("common.util"), new KPivraCommonUtilHandler(plainApi, plainApi));
    }
    void TearDown() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    std::string call(const QString& method, const QVariantMap& args = {})
    {
        return normalised(safeContainer.callFromPage(QStringLiteral("common.util.") + method, json(args)));
    }
    std::string callPlain(const QString& method, const QVariantMap& args = {})
    {
        return normalised(plainContainer.callFromPage(QStringLiteral("common.util.") + method, json(args)));
    }

    UrlCatcher catcher;
    KxWebViewContainer safeContainer;
    KxWebViewContainer plainContainer;
    PlainJsApi* safeApi = nullptr;
    PlainJsApi* plainApi = nullptr;
};

// Each case runs on the safe handler first and on the plain one second. Answer and logged util
// calls must both match, so cases with missing arguments or unknown apps have to end the same way
// too.
TEST_F(SafeCommonUtilHandlerTest, ForwardedMethodsAnswerAsTheCommonUtilHandler)
{
    control::AppConfig app;
    app.values = { { "webappUrl", "https://apps.store.test/app" } };
    control::addApp(QStringLiteral("writerapp"), app);
    // isFileExist looks for a bare name on the desktop, so report.docx is the case with a file to
    // find and missing.docx the one without.
    writeFile(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QStringLiteral("/report.docx"));

    const struct {
        const char* method;
        QVariantMap args;
    } cases[] = {
        { "canOpenApp", {} },
        { "canOpenApp", { { "appId", "writerapp" }, { "dependParams", QStringList { "a" } } } },
        { "canOpenApp", { { "appId", "nosuchapp" } } },
        { "openApp", { { "appId", "writerapp" } } },
        { "openApp",
            { { "appId", "writerapp" }, { "src", "page" }, { "urlParams", "?x=1" },
                { "appParams", QVariantMap { { "cmdLine", "--evil" }, { "entrance", 2 } } } } },
        { "isFileExist", {} },
        { "isFileExist", { { "path", "report.docx" } } },
        { "isFileExist", { { "path", "missing.docx" } } },
        { "innerOpenUrl", { { "url", "https://store.test/a" } } },
        { "innerOpenUrl", { { "url", "https://elsewhere.example/a" } } },
        { "innerOpenUrl", {} },
        { "support", { { "feature", "x" } } },
        { "getPrivilegeSwitch", { { "key", "k" } } },
        { "openPivraPage", { { "entry", "home" } } },
    };
    for (const auto& c : cases) {
        const QString method = QString::fromLatin1(c.method);
        SCOPED_TRACE(std::string(c.method) + " " + json(c.args).toStdString());
        control::clearUtilCalls();
        const std::string safe = call(method, c.args);
        // Kept as a copy, because the log is emptied before the plain handler gets the same call.
        const auto safeCalls = control::utilCalls();
        control::clearUtilCalls();
        EXPECT_EQ(safe, callPlain(method, c.args));
        EXPECT_EQ(safeCalls, control::utilCalls());
    }
    // The loop makes four openApp calls, two cases on two handlers, yet two runs are expected: the
    // case with appId alone starts nothing. Run 0 is then the safe handler's and run 1 the plain
    // one's, both from the case that has cmdLine in appParams.
    const QList<control::AppRun> runs = control::appRuns();
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].cmdLine, QString()) << "no page command line";
    EXPECT_FALSE(runs[0].params.contains("cmdLine"));
    EXPECT_EQ(runs[1].cmdLine, "--evil") << "the plain handler passes it on";
    EXPECT_EQ(runs[0].params.value("fullUrl"), runs[1].params.value("fullUrl"));
    // One opening per handler for the store address; the other domain and the missing url add
    // none.
    EXPECT_EQ(catcher.opened, (QList<QUrl> { QUrl("https://store.test/a"), QUrl("https://store.test/a") }));
}

// A refused address is answered with an empty object, not an error, so the page gets no reason.
// The log is checked after the four refusals and before the accepted call, which shows that none
// of the four reached the util function.
TEST_F(SafeCommonUtilHandlerTest, OpenUrlPassesOnlyCheckedUrls)
{
    EXPECT_EQ(call(QStringLiteral("openUrl")), "{}");
    EXPECT_EQ(call(QStringLiteral("openUrl"), { { "url", "" } }), "{}");
    EXPECT_EQ(call(QStringLiteral("openUrl"), { { "url", "https://elsewhere.example/" } }), "{}");
    EXPECT_EQ(call(QStringLiteral("openUrl"), { { "url", "file:///etc/passwd" } }), "{}");
    EXPECT_TRUE(control::utilCalls().isEmpty());

    EXPECT_EQ(call(QStringLiteral("openUrl"), { { "url", "https://store.test/page" } }), R"({"callstatus":"ok"})");
    EXPECT_EQ(utilCallNames(), QStringList { "openUrl" });
}

// The absolute path and sub/inner.txt name files that do exist, so their refusal comes from the
// separators in the path and not from a failed lookup.
TEST_F(SafeCommonUtilHandlerTest, IsFileExistAnswersOnlyForBareFileNames)
{
    const QString elsewhere = writeFile(QDir::homePath() + QStringLiteral("/notes.txt"));
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    writeFile(desktop + QStringLiteral("/sub/inner.txt"));
    const char Refused[] = R"({"callstatus":"error","errormsg":"path must be a file name."})";

    EXPECT_EQ(call(QStringLiteral("isFileExist"), { { "path", elsewhere } }), Refused);
    EXPECT_EQ(call(QStringLiteral("isFileExist"), { { "path", "sub/inner.txt" } }), Refused);
    EXPECT_EQ(call(QStringLiteral("isFileExist"), { { "path", "../notes.txt" } }), Refused);
    // The name ".." holds no separator and so gets past the name check. It stands for a folder,
    // and the answer is a plain false without a filePath.
    EXPECT_EQ(call(QStringLiteral("isFileExist"), { { "path", ".." } }), R"({"bexist":false})");
    writeFile(desktop + QStringLiteral("/plain.txt"));
    EXPECT_EQ(call(QStringLiteral("isFileExist"), { { "path", "plain.txt" } }),
        normalised(json({ { "bexist", true }, { "filePath", desktop + QDir::separator() + "plain.txt" } })));
}

// These names must end in the "method not found" error with nothing logged. deleteLater is a slot
// of QObject itself, so a lookup by slot name must not offer inherited slots to a page.
TEST_F(SafeCommonUtilHandlerTest, OtherUtilMethodsGetNoAnswerFromTheHandler)
{
    for (const char* method : { "creatDesktopShortCut", "getDesktopPath", "deleteLater", "initHandlers" }) {
        const QJsonObject answer = QJsonDocument::fromJson(
            safeContainer.callFromPage(QStringLiteral("common.util.") + QString::fromLatin1(method)).toUtf8())
                                       .object();
        EXPECT_EQ(answer.value("callstatus"), "error") << method;
        EXPECT_TRUE(answer.value("errormsg").toString().startsWith("method not found")) << method;
    }
    EXPECT_TRUE(control::utilCalls().isEmpty());
}

// The URL is checked before the path: the first two cases also pass a folder that is not allowed,
// yet get the URL error. A path must then lie in the downloads or documents folder once links and
// dots are resolved, and must not be blocked there.
TEST_F(SafeCommonUtilHandlerTest, DownloadNeedsACheckedUrlAndAFolderOfTheUser)
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(downloads);
    QDir().mkpath(documents + QStringLiteral("/blocked"));
    const QString outside = QDir::homePath() + QStringLiteral("/outside");
    QDir().mkpath(outside);
    ASSERT_TRUE(QFile::link(outside, downloads + QStringLiteral("/link")));
    // The target made.bin is never created, so this link dangles. A test for existence would
    // report nothing there, while writing through the link would create a file in outside.
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/made.bin"), downloads + QStringLiteral("/dangling")));
    ASSERT_TRUE(QFile::link(documents + QStringLiteral("/blocked"), documents + QStringLiteral("/toblocked")));
    // Compares plain text from the start of the path. "/sub/../blocked/file.bin" or
    // "/toblocked/file.bin" under documents would not match as written, so the cases that expect a
    // refusal for them show that the path is resolved before it gets here.
    control::setBlockedDownloadPathCheck(
        [documents](const QString& path) { return path.startsWith(documents + QStringLiteral("/blocked")); });

    const QString url = QStringLiteral("https://store.test/file.bin");
    // The reason is under msg for a bad URL but under message for a bad path, so a page has to
    // know both keys.
    const char BadUrl[] = R"({"callstatus":"error","msg":"empty url or is not legal"})";
    const char BadPath[] = R"({"callstatus":"error","message":"select file is not legal"})";
    const char Passed[] = R"({"callstatus":"ok"})";
    // Dots cannot be removed by text alone: downloads/link/../file.bin would shrink to
    // downloads/file.bin, but link leads to outside, and going up from there lands beside that
    // folder. The "-x" case shares the whole downloads path as a text prefix, so a prefix match
    // must end at a separator.
    const struct {
        const char* what;
        QVariantMap args;
        const char* answer;
    } cases[] = {
        { "no url", { { "path", outside } }, BadUrl },
        { "refused url, path not looked at", { { "url", "https://elsewhere.example/f" }, { "path", outside } },
            BadUrl },
        { "empty path keeps the default", { { "url", url } }, Passed },
        { "in downloads", { { "url", url }, { "path", downloads + "/new/file.bin" } }, Passed },
        { "the documents folder itself", { { "url", url }, { "path", documents } }, Passed },
        { "another folder", { { "url", url }, { "path", outside + "/file.bin" } }, BadPath },
        { "climbing out of downloads", { { "url", url }, { "path", downloads + "/../outside/file.bin" } }, BadPath },
        { "a link out of downloads", { { "url", url }, { "path", downloads + "/link/file.bin" } }, BadPath },
        { "a link, then up from its target", { { "url", url }, { "path", downloads + "/link/../file.bin" } }, BadPath },
        { "a link to a file not made yet", { { "url", url }, { "path", downloads + "/dangling" } }, BadPath },
        { "up again inside downloads", { { "url", url }, { "path", downloads + "/new/../file.bin" } }, Passed },
        { "a name beside downloads", { { "url", url }, { "path", downloads + "-x/file.bin" } }, BadPath },
        { "relative", { { "url", url }, { "path", "file.bin" } }, BadPath },
        { "blocked inside documents", { { "url", url }, { "path", documents + "/blocked/file.bin" } }, BadPath },
        { "blocked through ..", { { "url", url }, { "path", documents + "/sub/../blocked/file.bin" } }, BadPath },
        { "blocked through //", { { "url", url }, { "path", documents + "//blocked/file.bin" } }, BadPath },
        { "blocked through ./", { { "url", url }, { "path", documents + "/./blocked/file.bin" } }, BadPath },
        { "blocked through a link", { { "url", url }, { "path", documents + "/toblocked/file.bin" } }, BadPath },
        { "beside the blocked folder", { { "url", url }, { "path", documents + "/sub/../free/file.bin" } }, Passed },
    };
    for (const auto& c : cases) {
        control::clearUtilCalls();
        EXPECT_EQ(call(QStringLiteral("download"), c.args), c.answer) << c.what;
        // Compares pointers, not text. It works because each case stores the address of one of the
        // three arrays above; an answer written as a literal in the table would not equal Passed.
        EXPECT_EQ(utilCallNames(), c.answer == Passed ? QStringList { "download" } : QStringList()) << c.what;
    }
}

} // namespace
