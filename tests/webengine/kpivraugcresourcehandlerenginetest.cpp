#include "handlers/ugcresource/kpivraugcresourcehandler.h"

#include "handlers/ugcresource/ugcservice/ugcutil.h"
#include "jsapi/kpivrajsapilite.h"
#include "qlolite/jsonhelper.h"
#include "qlolite/kxwebviewcontainer.h"
#include "qlolite/kxwebviewjscontext.h"
#include "qlolite/webengine/kxwebenginebackend.h"
#include "storestub/storestubcloud.h"
#include "support/ugcsteptest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

namespace {

constexpr int kTimeoutMs = 60000;

// The lite API object of a consumer: keeps what the page reports and the resources it is asked to
// apply.
class ConsumerApi : public KPivraJsApiLite {
    Q_OBJECT
public:
    using KPivraJsApiLite::insertOnlineResource;
    using KPivraJsApiLite::KPivraJsApiLite;
    void insertOnlineResource(const ResourceInfo& info) override { inserted << info; }

    QList<QJsonObject> reports;
    QList<ResourceInfo> inserted;

public slots:
    void report(KxWebViewJSContext& ctx)
    {
        reports << QJsonDocument::fromJson(JsonHelper::jsonValueToString(ctx.params()).toUtf8()).object();
    }
};

// The page uploads a picture, inserts it back, deletes it, then starts a second upload and
// cancels it once it is under way; every answer and event it got goes to report().
const char kPageScript[] = R"(
var log = [];
var second = null;
function note(name, value) { log.push({ name: name, value: value }); }
function finish() { pivra.call('report', { log: log }); }
function upload() {
    return pivra.call('pivra.ugc.uploadUgcResource', { resInfo: { resType: 'picture', appType: 'vym' } },
                      'ugc.onUpload').then(function (answer) { note('uploadAnswer', answer); });
}
window.ugc = {
    onUpload: function (v) {
        note('onUpload', v);
        if (log.filter(function (e) { return e.name === 'onUpload'; }).length === 2)
            second = v.result.taskId;
    },
    onDeleted: function (v) {
        note('onDeleted', v);
        setTimeout(upload, 0);
    }
};
window.onUploadUgcResourceProgress = function (v) {
    note('onUploadUgcResourceProgress', v);
    // The second upload is cancelled while it sends the file.
    if (second && v.taskId === second && v.progress >= 50) {
        var id = second;
        second = null;
        pivra.call('pivra.ugc.cancelUgcTask', { taskId: id }).then(function (answer) {
            note('cancelAnswer', answer);
            setTimeout(finish, 3000);
        });
    }
};
window.onUploadUgcResourceError = function (v) { note('onUploadUgcResourceError', v); finish(); };
window.onUploadUgcResourceSuccess = function (v) {
    note('onUploadUgcResourceSuccess', v);
    pivra.call('pivra.ugc.insertUgcResource', { resInfo: v.data }).then(function (answer) {
        note('insertAnswer', answer);
    });
};
window.onDownloadProgress = function (v) { note('onDownloadProgress', v); };
window.onDownloadError = function (v) { note('onDownloadError', v); finish(); };
window.onDownloadSuccess = function (v) {
    note('onDownloadSuccess', v);
    pivra.call('pivra.ugc.deleteUgcResource', { resInfo: v.result.data }, 'ugc.onDeleted');
};
upload();
)";

class UgcHandlerEngineTest : public pivratest::UgcStepTest {
protected:
    void SetUp() override
    {
        UgcStepTest::SetUp();
        KxWebEngineBackend::install();
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(server.mount(QStringLiteral("/store"), folder.path()));
    }
    void TearDown() override
    {
        KxWebViewContainer::setBackendFactory(nullptr);
        UgcStepTest::TearDown();
    }

    QString page(const QString& script)
    {
        QFile file(QDir(folder.path()).filePath(QStringLiteral("ugc.html")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>ugc</title></head><body><script>\n");
        file.write(script.toUtf8());
        file.write("\n</script></body></html>\n");
        return server.url(QStringLiteral("/store/ugc.html"));
    }

    // Shows the page of script in container, with the UGC handler on a consumer's API object.
    ConsumerApi* openPage(KxWebViewContainer& container, const QString& script)
    {
        container.resize(480, 320);
        auto* api = new ConsumerApi(&container, nullptr);
        api->initHandlers();
        api->setHandler(QStringLiteral("pivra.ugc"), new KPivraUgcResourceHandler(api, api));
        container.show();
        container.loadURL(QUrl(page(script)));
        return api;
    }

    QString picture()
    {
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QPainter painter(&image);
        painter.fillRect(20, 20, 60, 40, Qt::yellow);
        painter.end();
        const QString path = QDir(folder.path()).filePath(QStringLiteral("holiday.png"));
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    QTemporaryDir folder;
};

QList<QJsonObject> entries(const QJsonArray& log, const QString& name)
{
    QList<QJsonObject> list;
    for (const QJsonValue& entry : log) {
        if (entry.toObject().value("name").toString() == name)
            list << entry.toObject().value("value").toObject();
    }
    return list;
}

TEST_F(UgcHandlerEngineTest, PageUploadsInsertsDeletesAndCancelsItsOwnResource)
{
    // The second transfer waits, so that the cancel comes while it is under way.
    storestub::StoreStubCloud::Rule slowTransfer;
    slowTransfer.status = 0;
    slowTransfer.delayMs = 1500;
    slowTransfer.skip = 1;
    cloud().setRule(storestub::StoreStubCloud::Transfer, slowTransfer);

    const QString file = picture();
    QStringList dialogs;
    QTimer answerDialog;
    int attempts = 0;
    QObject::connect(&answerDialog, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // A dialog that will not take the file is closed, so that the test fails instead of hanging.
        if (++attempts > 100) {
            dialog->reject();
            return;
        }
        dialogs << dialog->windowTitle() + QLatin1Char('|') + dialog->nameFilters().join(QLatin1Char(';'));
        // Typed, as a user would: selecting in the view races with the folder's loading.
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            edit->setText(file);
        else
            dialog->selectFile(file);
        static_cast<QDialog*>(dialog)->accept();
    });
    answerDialog.start(50);

    KxWebViewContainer container;
    ConsumerApi* api = openPage(container, QString::fromLatin1(kPageScript));

    ASSERT_TRUE(pivratest::waitFor([&] { return !api->reports.isEmpty(); }, kTimeoutMs));
    const QJsonArray log = api->reports.first().value("log").toArray();
    const std::string shown = QJsonDocument(log).toJson().toStdString();

    const QString typeName = UGCUtil::translateResType(KUgcEnum::PICTURE);
    const QString expectedDialog = QStringLiteral("select%1|%1 (*.jpg *.png *.gif)").arg(typeName);
    EXPECT_EQ(dialogs, (QStringList { expectedDialog, expectedDialog }));

    // First upload: the task id first, then progress and success.
    const QList<QJsonObject> answers = entries(log, "onUpload");
    ASSERT_EQ(answers.size(), 2) << shown;
    const QString firstId = answers[0].value("result").toObject().value("taskId").toString();
    const QString secondId = answers[1].value("result").toObject().value("taskId").toString();
    EXPECT_EQ(answers[0].value("errormsg").toString(), QStringLiteral("success")) << shown;
    EXPECT_FALSE(firstId.isEmpty());
    EXPECT_NE(firstId, secondId);
    ASSERT_GE(log.size(), 3);
    EXPECT_EQ(log[0].toObject().value("name").toString(), QStringLiteral("uploadAnswer")) << shown;
    EXPECT_EQ(log[1].toObject().value("name").toString(), QStringLiteral("onUpload")) << shown;
    const QList<QJsonObject> successes = entries(log, "onUploadUgcResourceSuccess");
    ASSERT_EQ(successes.size(), 1) << shown;
    const QJsonObject uploaded = successes.first().value("data").toObject();
    EXPECT_EQ(successes.first().value("taskId").toString(), firstId);
    EXPECT_FALSE(uploaded.value("cloudFileId").toString().isEmpty()) << shown;
    EXPECT_FALSE(uploaded.value("id").toString().isEmpty()) << shown;
    EXPECT_EQ(uploaded.value("previewCdnLinks").toArray().size(), 1) << shown;
    EXPECT_FALSE(entries(log, "onUploadUgcResourceProgress").isEmpty());

    // Inserted back: downloaded, then applied through the API object.
    const QList<QJsonObject> downloads = entries(log, "onDownloadSuccess");
    ASSERT_EQ(downloads.size(), 1) << shown;
    const QString saved
        = downloads.first().value("result").toObject().value("data").toObject().value("localFilePath").toString();
    QFile original(file);
    QFile copy(saved);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << saved.toStdString();
    EXPECT_EQ(copy.readAll(), original.readAll());
    ASSERT_EQ(api->inserted.size(), 1);
    EXPECT_EQ(api->inserted.first().id, uploaded.value("id").toString());

    // Deleted: record and file.
    const QList<QJsonObject> deletions = entries(log, "onDeleted");
    ASSERT_EQ(deletions.size(), 1) << shown;
    EXPECT_EQ(deletions.first().value("errormsg").toString(), QStringLiteral("success")) << shown;

    // The second upload was cancelled and reported nothing more.
    const QList<QJsonObject> cancels = entries(log, "cancelAnswer");
    ASSERT_EQ(cancels.size(), 1) << shown;
    EXPECT_EQ(cancels.first().value("result").toObject().value("code").toInt(), 0) << shown;
    for (const QJsonObject& event : entries(log, "onUploadUgcResourceError"))
        ADD_FAILURE() << "error event " << QJsonDocument(event).toJson().toStdString();
    EXPECT_EQ(successes.size(), 1);

    EXPECT_EQ(cloud().fileCount(), 0);
    EXPECT_EQ(cloud().recordCount(), 0);
    // Only the first upload's thumbnail was stored; the cancelled upload stored none.
    EXPECT_EQ(cloud().objectCount(), 1);
}

// The host exported a table and its thumbnail into the temporary folder; the page uploads them by path.
TEST_F(UgcHandlerEngineTest, PageUploadsATableTheHostExportedByPath)
{
    QTemporaryDir exports(QDir::tempPath() + QStringLiteral("/host-export-XXXXXX"));
    ASSERT_TRUE(exports.isValid());
    const QString table = exports.filePath(QStringLiteral("Sheet1.xlsx"));
    QFile file(table);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("exported table");
    file.close();
    QImage thumbnail(120, 80, QImage::Format_RGB32);
    thumbnail.fill(Qt::darkGreen);
    const QString thumb = exports.filePath(QStringLiteral("Sheet1.png"));
    ASSERT_TRUE(thumbnail.save(thumb, "PNG"));

    const QJsonObject info { { "resType", "table" }, { "appType", "calvo" }, { "localFilePath", table },
        { "localThumbFilePaths", QJsonArray { thumb } } };
    const QString script = QStringLiteral(R"(
var log = [];
function finish(name, v) { log.push({ name: name, value: v }); pivra.call('report', { log: log }); }
window.onUploadUgcResourceSuccess = function (v) { finish('onUploadUgcResourceSuccess', v); };
window.onUploadUgcResourceError = function (v) { finish('onUploadUgcResourceError', v); };
window.ugc = { onUpload: function (v) { log.push({ name: 'onUpload', value: v }); } };
pivra.call('pivra.ugc.uploadUgcResource', { resInfo: %1 }, 'ugc.onUpload');
)")
                               .arg(QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact)));

    KxWebViewContainer container;
    ConsumerApi* api = openPage(container, script);

    ASSERT_TRUE(pivratest::waitFor([&] { return !api->reports.isEmpty(); }, kTimeoutMs));
    const QJsonArray log = api->reports.first().value("log").toArray();
    const std::string shown = QJsonDocument(log).toJson().toStdString();
    const QList<QJsonObject> successes = entries(log, "onUploadUgcResourceSuccess");
    ASSERT_EQ(successes.size(), 1) << shown;
    const QJsonObject uploaded = successes.first().value("data").toObject();
    EXPECT_EQ(uploaded.value("resType").toString(), QStringLiteral("table"));
    EXPECT_FALSE(uploaded.value("id").toString().isEmpty()) << shown;
    EXPECT_EQ(uploaded.value("previewCdnLinks").toArray().size(), 1) << shown;
    EXPECT_EQ(cloud().fileCount(), 1);
    EXPECT_EQ(cloud().recordCount(), 1);
    EXPECT_EQ(cloud().objectCount(), 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no dialog";
}

} // namespace

#include "kpivraugcresourcehandlerenginetest.moc"
