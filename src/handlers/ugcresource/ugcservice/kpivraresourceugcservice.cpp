/*
 * Builds the tasks for uploading, downloading and deleting a resource by choosing their steps and
 * the order of these; the caller sets the callbacks and starts the task. Each task gets its own
 * copy of the record, held by a shared pointer, and becomes a child of the service. The cloud
 * steps use the one proxy that the service owns. Suffix lists tell which files a type accepts and,
 * for templates, which application a file belongs to.
 */
#include "handlers/ugcresource/ugcservice/kpivraresourceugcservice.h"

#include "handlers/ugcresource/ugcservice/kugcasyncaction.h"
#include "handlers/ugcresource/ugcservice/kugccloudfileclaims.h"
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
#include "handlers/ugcresource/ugcservice/ugcexts.h"

#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QPointer>

#include <memory>

namespace {

using Steps = QList<QPointer<KUgcAsyncAction>>;

// The order here is the order of the keys from getSupportFeatures(). A type may be offered without
// a row in the suffix table, as TABLE is.
const QList<KUgcEnum::KUgcResourceType>& offeredTypes()
{
    static const QList<KUgcEnum::KUgcResourceType> types = { KUgcEnum::TEMPLATE, KUgcEnum::ICONS, KUgcEnum::ICON,
        KUgcEnum::PICTURES, KUgcEnum::PICTURE, KUgcEnum::AUDIO, KUgcEnum::VIDEO, KUgcEnum::TABLE, KUgcEnum::CHARTS,
        KUgcEnum::GROUPSHAPE, KUgcEnum::SINGLESHAPE, KUgcEnum::TEXTBOX, KUgcEnum::FONT, KUgcEnum::SLIDE };
    return types;
}

// AUDIO and VIDEO share one list, so both accept the same four suffixes; a change to media affects
// both.
QHash<int, QStringList> buildSuffixTable()
{
    const QStringList templates = UGCExts::getFiltersTemplateVym() + UGCExts::getFiltersTemplateSlidra()
        + UGCExts::getFiltersTemplateCalvo() + UGCExts::getFiltersTemplatePdf();
    const QStringList pictures = UGCExts::getFiltersPicture();
    const QStringList icons = { QStringLiteral("svg"), QStringLiteral("png") };
    const QStringList media
        = { QStringLiteral("mp3"), QStringLiteral("mp4"), QStringLiteral("avi"), QStringLiteral("wav") };
    return {
        { KUgcEnum::TEMPLATE, templates },
        { KUgcEnum::PICTURES, pictures },
        { KUgcEnum::PICTURE, pictures },
        { KUgcEnum::ICONS, icons },
        { KUgcEnum::ICON, icons },
        { KUgcEnum::AUDIO, media },
        { KUgcEnum::VIDEO, media },
        { KUgcEnum::FONT, UGCExts::getFiltersFont() },
    };
}

int templateAppType(const QString& localFilePath)
{
    const QFileInfo file(localFilePath);
    if (localFilePath.isEmpty() || !file.exists())
        return KUgcEnum::invalidApp;
    // suffix() is the part after the last dot, so report.v2.PDF is looked up as pdf.
    const QString suffix = file.suffix().toLower();
    const QList<QPair<QStringList, KUgcEnum::KUgcAppType>> lists = {
        { UGCExts::getFiltersTemplateVym(), KUgcEnum::VYM },
        { UGCExts::getFiltersTemplateSlidra(), KUgcEnum::SLIDRA },
        { UGCExts::getFiltersTemplateCalvo(), KUgcEnum::CALVO },
        { UGCExts::getFiltersTemplatePdf(), KUgcEnum::PDF },
    };
    // The lists are tried in the order written: a suffix found in two of them goes to the first.
    // An unlisted suffix ends as invalidApp, like an empty path or a missing file.
    for (const auto& list : lists) {
        if (list.first.contains(suffix))
            return list.second;
    }
    return KUgcEnum::invalidApp;
}

} // namespace

KPivraResourceUgcService::KPivraResourceUgcService(QObject* parent)
    : QObject(parent)
    , m_cloudFileProxy(new KxCloudFileProxyExLib(this))
{
}

KPivraResourceUgcService::~KPivraResourceUgcService()
{
    // Running tasks are undone as a cancel would; their steps still need the proxy for that, which
    // would otherwise go first, as the older child.
    QList<QPointer<KUgcServiceTask>> tasks;
    // Collected before anything is deleted, because deleting a task changes the child list. A task
    // that goes along with another one reads as null by its turn, and deleting null does nothing.
    for (KUgcServiceTask* task : findChildren<KUgcServiceTask*>(QString(), Qt::FindDirectChildrenOnly))
        tasks.append(task);
    for (const QPointer<KUgcServiceTask>& task : qAsConst(tasks))
        delete task.data();
}

KxCloudFileProxyExLib* KPivraResourceUgcService::cloudFileProxy() const
{
    return m_cloudFileProxy;
}

KUgcServiceTask* KPivraResourceUgcService::uploadResource(const KUgcResourceInfo& info)
{
    auto record = std::make_shared<KUgcResourceInfo>(info);
    // For a template the file decides the application, replacing the appType of the caller; other
    // types keep theirs.
    if (info.resType == KUgcEnum::TEMPLATE)
        record->appType = templateAppType(info.localFilePath);
    const QPointer<KxCloudFileProxyExLib> proxy(m_cloudFileProxy);
    auto* upload = new KUgcCloudResourceUploadAction(proxy);
    // The steps common to all types. The upload action is also kept in a variable, because its
    // claims are set further down, when it is already in the list.
    Steps steps = { new KUgcResourceFileCheckAction(proxy), new KUgcResourceFileInfoAction(),
        createResourcePrepareAction(*record), upload };
    // A template ends with the upload: it gets no thumb upload and no store record, so there is no
    // undo to coordinate.
    if (info.resType != KUgcEnum::TEMPLATE) {
        // The store record names the uploaded file: undoing the upload waits for the record's undo.
        const std::shared_ptr<KUgcCloudFileClaims> claims = KUgcCloudFileClaims::create();
        auto* addRecord = new KUgcPivraAddRecordAction();
        // Both steps must get the same object, as it is what links the undo of the upload to that
        // of the record.
        upload->setCloudFileClaims(claims);
        addRecord->setCloudFileClaims(claims);
        steps << new KUgcThumbUploadOBXAction() << addRecord;
    }
    // The task receives the pointer, not a copy of the record, so the code can still be set below.
    // That has to come after the constructor, which would otherwise clear it.
    auto* task = new KUgcServiceTask(this, record, steps);
    // The task starts from a clean outcome; a chosen file of a format the type does not accept is the
    // one outcome known before it runs.
    if (info.errorCode == KUgcEnum::NOT_SUPPORT_FORMAT_SELECTED_ERROR)
        record->errorCode = info.errorCode;
    return task;
}

KUgcServiceTask* KPivraResourceUgcService::downloadResource(const KUgcResourceInfo& info)
{
    const Steps steps = { new KUgcCloudResourceDownloadAction(m_cloudFileProxy) };
    return new KUgcServiceTask(this, std::make_shared<KUgcResourceInfo>(info), steps);
}

KUgcServiceTask* KPivraResourceUgcService::deleteResource(const KUgcResourceInfo& info)
{
    // The record goes before the file: the other way round, the store would name a deleted file
    // between the two steps.
    const Steps steps = { new KUgcPivraRemoveRecordAction(), new KUgcCloudResourceDeleteAction(m_cloudFileProxy) };
    return new KUgcServiceTask(this, std::make_shared<KUgcResourceInfo>(info), steps);
}

QStringList KPivraResourceUgcService::getSupportFeatures()
{
    QStringList keys;
    for (const KUgcEnum::KUgcResourceType type : offeredTypes())
        keys << enumKeyLower(type);
    return keys;
}

QStringList KPivraResourceUgcService::getSupportFileExts(KUgcEnum::KUgcResourceType type)
{
    static const QHash<int, QStringList> table = buildSuffixTable();
    // A type without a row, such as TABLE or SLIDE, gives an empty list.
    return table.value(type);
}

KUgcAsyncAction* KPivraResourceUgcService::createResourcePrepareAction(const KUgcResourceInfo& info)
{
    switch (info.resType) {
    case KUgcEnum::TABLE:
    case KUgcEnum::TEXTBOX:
    case KUgcEnum::CHARTS:
    case KUgcEnum::SINGLESHAPE:
    case KUgcEnum::GROUPSHAPE:
        return new KUgcGeneralPrepareAction();
    case KUgcEnum::PICTURES:
    case KUgcEnum::PICTURE:
        return new KUgcPicturePrepareAction();
    case KUgcEnum::ICONS:
    case KUgcEnum::ICON:
        return new KUgcIconPrepareAction();
    case KUgcEnum::VIDEO:
        return new KUgcVideoPrepareAction();
    // TEMPLATE, AUDIO, FONT and SLIDE end up here, among others. They get the base action instead
    // of null, so the step list has the same shape for every type.
    default:
        return new KUgcAsyncAction();
    }
}
