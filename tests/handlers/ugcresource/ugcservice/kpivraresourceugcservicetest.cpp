#include "handlers/ugcresource/ugcservice/kpivraresourceugcservice.h"

#include "handlers/ugcresource/ugcservice/kugcasyncaction.h"
#include "handlers/ugcresource/ugcservice/kugccloudresourcedeleteaction.h"
#include "handlers/ugcresource/ugcservice/kugccloudresourcedownloadaction.h"
#include "handlers/ugcresource/ugcservice/kugccloudresourceuploadaction.h"
#include "handlers/ugcresource/ugcservice/kugcgeneralprepareaction.h"
#include "handlers/ugcresource/ugcservice/kugciconprepareaction.h"
#include "handlers/ugcresource/ugcservice/kugcpictureprepareaction.h"
#include "handlers/ugcresource/ugcservice/kugcpivraaddrecordaction.h"
#include "handlers/ugcresource/ugcservice/kugcpivraremoverecordaction.h"
#include "handlers/ugcresource/ugcservice/kugcresourcefilecheckaction.h"
#include "handlers/ugcresource/ugcservice/kugcresourcefileinfoaction.h"
#include "handlers/ugcresource/ugcservice/kugcservicetask.h"
#include "handlers/ugcresource/ugcservice/kugcthumbuploadobxaction.h"
#include "handlers/ugcresource/ugcservice/kugcvideoprepareaction.h"
#include "handlers/ugcresource/ugcservice/kxcloudfileproxyexlib.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>
#include <typeinfo>

namespace {

// The kind of a step as a short name, most derived first.
QString stepKind(const KUgcAsyncAction* step)
{
    if (dynamic_cast<const KUgcResourceFileCheckAction*>(step))
        return QStringLiteral("check");
    if (dynamic_cast<const KUgcResourceFileInfoAction*>(step))
        return QStringLiteral("info");
    // Icons prepare as pictures do, with their own thumbnail rules.
    if (dynamic_cast<const KUgcIconPrepareAction*>(step))
        return QStringLiteral("iconPrepare");
    if (dynamic_cast<const KUgcPicturePrepareAction*>(step))
        return QStringLiteral("picturePrepare");
    if (dynamic_cast<const KUgcGeneralPrepareAction*>(step))
        return QStringLiteral("generalPrepare");
    if (dynamic_cast<const KUgcVideoPrepareAction*>(step))
        return QStringLiteral("videoPrepare");
    if (dynamic_cast<const KUgcThumbUploadOBXAction*>(step))
        return QStringLiteral("thumbUpload");
    if (dynamic_cast<const KUgcCloudResourceUploadAction*>(step))
        return QStringLiteral("upload");
    if (dynamic_cast<const KUgcPivraAddRecordAction*>(step))
        return QStringLiteral("addRecord");
    if (dynamic_cast<const KUgcPivraRemoveRecordAction*>(step))
        return QStringLiteral("removeRecord");
    if (dynamic_cast<const KUgcCloudResourceDownloadAction*>(step))
        return QStringLiteral("download");
    if (dynamic_cast<const KUgcCloudResourceDeleteAction*>(step))
        return QStringLiteral("delete");
    if (typeid(*step) == typeid(KUgcAsyncAction))
        return QStringLiteral("plain");
    return QStringLiteral("other");
}

// The task's steps in running order (the task adopts them in that order).
QStringList stepKinds(const KUgcServiceTask* task)
{
    QStringList kinds;
    for (QObject* child : task->children()) {
        if (auto* step = dynamic_cast<KUgcAsyncAction*>(child))
            kinds << stepKind(step);
    }
    return kinds;
}

// Exposes the preparation step choice.
class InspectedService : public KPivraResourceUgcService {
public:
    using KPivraResourceUgcService::createResourcePrepareAction;
};

class UgcServiceTest : public testing::Test {
protected:
    QString writeFile(const QString& name)
    {
        const QString path = QDir(dir.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("content");
        return path;
    }

    static KUgcResourceInfo record(int resType, const QString& path = QString(), int appType = KUgcEnum::VYM)
    {
        KUgcResourceInfo info;
        info.resType = resType;
        info.appType = appType;
        info.localFilePath = path;
        return info;
    }

    QTemporaryDir dir;
    KPivraResourceUgcService service;
};

TEST_F(UgcServiceTest, BuildsTheStepsOfEachOperationInOrder)
{
    const QString docx = writeFile(QStringLiteral("a.docx"));
    const QString png = writeFile(QStringLiteral("a.png"));
    EXPECT_EQ(stepKinds(service.uploadResource(record(KUgcEnum::TEMPLATE, docx))),
        (QStringList { "check", "info", "plain", "upload" }));
    EXPECT_EQ(stepKinds(service.uploadResource(record(KUgcEnum::PICTURE, png))),
        (QStringList { "check", "info", "picturePrepare", "upload", "thumbUpload", "addRecord" }));
    EXPECT_EQ(stepKinds(service.downloadResource(record(KUgcEnum::PICTURE))), (QStringList { "download" }));
    EXPECT_EQ(stepKinds(service.deleteResource(record(KUgcEnum::PICTURE))), (QStringList { "removeRecord", "delete" }));
}

TEST_F(UgcServiceTest, ChoosesThePreparationStepByType)
{
    InspectedService inspected;
    const struct {
        int type;
        const char* kind;
    } cases[] = {
        { KUgcEnum::TABLE, "generalPrepare" },
        { KUgcEnum::TEXTBOX, "generalPrepare" },
        { KUgcEnum::CHARTS, "generalPrepare" },
        { KUgcEnum::SINGLESHAPE, "generalPrepare" },
        { KUgcEnum::GROUPSHAPE, "generalPrepare" },
        { KUgcEnum::PICTURES, "picturePrepare" },
        { KUgcEnum::PICTURE, "picturePrepare" },
        { KUgcEnum::ICONS, "iconPrepare" },
        { KUgcEnum::ICON, "iconPrepare" },
        { KUgcEnum::VIDEO, "videoPrepare" },
        { KUgcEnum::TEMPLATE, "plain" },
        { KUgcEnum::SLIDE, "plain" },
        { KUgcEnum::FONT, "plain" },
        { KUgcEnum::AUDIO, "plain" },
        { KUgcEnum::invalidResource, "plain" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<KUgcAsyncAction> step(inspected.createResourcePrepareAction(record(c.type)));
        ASSERT_TRUE(step);
        EXPECT_EQ(stepKind(step.get()), QString::fromLatin1(c.kind));
        EXPECT_EQ(step->parent(), nullptr);
    }
}

TEST_F(UgcServiceTest, TemplateUploadTakesTheAppTypeFromTheFileSuffix)
{
    const struct {
        const char* file; // nullptr: a path that names no file
        int resType;
        int appType;
    } cases[] = {
        { "a.DOCX", KUgcEnum::TEMPLATE, KUgcEnum::VYM },
        { "a.txt", KUgcEnum::TEMPLATE, KUgcEnum::VYM },
        { "b.pptx", KUgcEnum::TEMPLATE, KUgcEnum::SLIDRA },
        { "c.xls", KUgcEnum::TEMPLATE, KUgcEnum::CALVO },
        { "d.pdf", KUgcEnum::TEMPLATE, KUgcEnum::PDF },
        { "e.md", KUgcEnum::TEMPLATE, KUgcEnum::invalidApp },
        { "f.tar.docx", KUgcEnum::TEMPLATE, KUgcEnum::VYM },
        { nullptr, KUgcEnum::TEMPLATE, KUgcEnum::invalidApp },
        // Other types keep the page's app type.
        { "g.docx", KUgcEnum::PICTURE, KUgcEnum::SLIDRA },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "(missing)");
        const QString path
            = c.file ? writeFile(QString::fromLatin1(c.file)) : dir.filePath(QStringLiteral("none.docx"));
        KUgcServiceTask* task = service.uploadResource(record(c.resType, path, KUgcEnum::SLIDRA));
        const QList<KUgcAsyncAction*> steps = task->findChildren<KUgcAsyncAction*>();
        ASSERT_FALSE(steps.isEmpty());
        EXPECT_EQ(steps.first()->getResInfo()->appType, c.appType);
    }
}

TEST_F(UgcServiceTest, KeepsOnlyTheUnsupportedFormatCodeOfTheRecord)
{
    KUgcResourceInfo info = record(KUgcEnum::PICTURE, writeFile(QStringLiteral("a.bmp")));
    info.errorCode = KUgcEnum::NOT_SUPPORT_FORMAT_SELECTED_ERROR;
    KUgcServiceTask* task = service.uploadResource(info);
    EXPECT_EQ(task->findChildren<KUgcAsyncAction*>().first()->getResInfo()->errorCode,
        KUgcEnum::NOT_SUPPORT_FORMAT_SELECTED_ERROR);

    info.errorCode = KUgcEnum::CLOUD_NETWORK_ERROR;
    task = service.uploadResource(info);
    EXPECT_EQ(task->findChildren<KUgcAsyncAction*>().first()->getResInfo()->errorCode, KUgcEnum::SUCCESS);
}

TEST_F(UgcServiceTest, TellsTheAcceptedSuffixesAndTypes)
{
    const struct {
        KUgcEnum::KUgcResourceType type;
        QStringList suffixes;
    } cases[] = {
        { KUgcEnum::TEMPLATE, { "docx", "doc", "txt", "pptx", "ppt", "xlsx", "xls", "pdf" } },
        { KUgcEnum::PICTURE, { "jpg", "png", "gif" } },
        { KUgcEnum::PICTURES, { "jpg", "png", "gif" } },
        { KUgcEnum::ICON, { "svg", "png" } },
        { KUgcEnum::ICONS, { "svg", "png" } },
        { KUgcEnum::AUDIO, { "mp3", "mp4", "avi", "wav" } },
        { KUgcEnum::VIDEO, { "mp3", "mp4", "avi", "wav" } },
        { KUgcEnum::FONT, { "ttf", "otf" } },
        { KUgcEnum::TABLE, {} },
        { KUgcEnum::invalidResource, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(service.getSupportFileExts(c.type), c.suffixes);
    }
    EXPECT_EQ(service.getSupportFeatures(),
        (QStringList { "template", "icons", "icon", "pictures", "picture", "audio", "video", "table", "charts",
            "groupshape", "singleshape", "textbox", "font", "slide" }));
}

TEST_F(UgcServiceTest, DeletingTheServiceDeletesItsProxyAndTasks)
{
    auto owned = std::make_unique<KPivraResourceUgcService>();
    const QPointer<KxCloudFileProxyExLib> proxy = owned->cloudFileProxy();
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->parent(), owned.get());
    const QPointer<KUgcServiceTask> upload = owned->uploadResource(record(KUgcEnum::PICTURE));
    const QPointer<KUgcServiceTask> removal = owned->deleteResource(record(KUgcEnum::PICTURE));
    const QPointer<KUgcAsyncAction> step = upload->findChildren<KUgcAsyncAction*>().first();
    owned.reset();
    EXPECT_TRUE(proxy.isNull());
    EXPECT_TRUE(upload.isNull());
    EXPECT_TRUE(removal.isNull());
    EXPECT_TRUE(step.isNull());
}

} // namespace
