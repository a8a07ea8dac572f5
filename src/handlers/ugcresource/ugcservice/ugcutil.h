#pragma once

#include "base/kpivraexport.h"
#include "base/resourceinfo.h"
#include "handlers/ugcresource/ugcservice/kugcenum.h"
#include "handlers/ugcresource/ugcservice/kugcresourceinfo.h"
#include "qlolite/kpivraresnetworktypes.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

// Naming, digests, image scaling and host records of user resources. Every function may run on any
// thread; the digests and the image scaling are meant for a worker thread (they block on the file).
namespace UGCUtil {

// The name of the uploaded file in the user's cloud: a template keeps its local file name; any other
// resource is named "<type display name>_<ms since epoch>_<md5>.<local suffix>".
PIVRA_EXPORT QString calcFileNameOnCloud(const KUgcResourceInfo& info);

// {"md5", "sha1", "sha256"} of the file's content as lower-case hex texts; an empty map when path
// names no regular file or the file cannot be read to its end. The file is read once; the three
// digests are computed side by side on short-lived threads of their own.
PIVRA_EXPORT QVariantMap getFileMd5AndSha1(const QString& path);
// The same, telling progress the bytes read so far and the file's size after each chunk.
QVariantMap getFileMd5AndSha1(const QString& path, const std::function<void(qint64 done, qint64 total)>& progress);

// Largest file the preparation steps make thumbnails of, in bytes (100 MiB).
PIVRA_EXPORT qint64 getFilePrepareMaxSize();

// Reads the plug-in setting key of group "kpivracommon" into value; false when it is not set.
bool readCommonSetting(const QString& key, QVariant& value);

// Largest thumbnail file the upload reads and sends, in bytes: the plug-in setting
// "ugcThumbnailMaxSize" (group "kpivracommon"), 10 MiB when it is not set.
qint64 getThumbnailMaxSize();
// Whether any file of paths is larger than getThumbnailMaxSize() (only their sizes are read).
bool anyThumbnailTooLarge(const QStringList& paths);

// The picture at path, decoded by its content and scaled down to fit side x side (aspect ratio kept)
// when it is larger; a null image when it cannot be read or side is not positive. The picture's
// declared size is read first: one whose decoding would take more than 128 MiB (a decompression
// bomb among them) is refused with a null image before anything is decoded.
PIVRA_EXPORT QImage getScaledImageFromFile(const QString& path, int side);

// The format name ("png", "gif", "svg" ...) that Qt's image readers decide from the content of the
// file at path, or of data, whatever the file is called; empty when no reader accepts it.
QByteArray imageFormatFromContent(const QString& path);
QByteArray imageFormatFromContent(const QByteArray& data);

// The host's record of a downloaded user resource, handed to the page's apply hook.
PIVRA_EXPORT ResourceInfo generateAsResourceInfo(const KUgcResourceInfo& info);

// The translated display name of a resource type, "Default" for a type without one.
PIVRA_EXPORT QString translateResType(KUgcEnum::KUgcResourceType type);

// Requests to the store's cloud-file API and file transfers. They return at once; every call ends in
// exactly one call of its result callback or of onFail (empty callbacks are skipped), on the GUI
// thread, where the network service and the SDK answer. A failure found before anything is sent
// calls onFail at once: with a default record for missing input or a missing network service, with
// the reason in the record's description for a refused transfer URL. Transfer URLs must be http(s);
// when the plug-in setting "ugcTransferHosts" (group "kpivracommon": a list of host names, each also
// allowing its subdomains) is set, they must also name one of its hosts. Unset, any host is used.
using UgcFailCallback = std::function<void(const kpivraresnetwork::DownloadFailInfo& info)>;
using UgcProgressCallback = std::function<void(int percent)>;

// Asks for the download address of a cloud file (the id is percent-encoded into the query); onUrl
// gets the answer's "data"."url", empty when the answer has none.
PIVRA_EXPORT void requestUgcDownloadInfo(
    const QString& fileId, std::function<void(const QString& url)> onUrl, UgcFailCallback onFail);
// Downloads url into savePath through the SDK; onBytes gets the success record's "fileByteArray".
PIVRA_EXPORT void requestUgcDownloadAction(const QString& url, const QString& savePath,
    std::function<void(const QByteArray& bytes)> onBytes, UgcFailCallback onFail, UgcProgressCallback onProgress);
// Sends the file at filePath to url with headers through the SDK (request kind 3); onReply gets the
// answer's text and its reply fields.
PIVRA_EXPORT void requestUgcUploadAction(const QVariantMap& headers, const QString& url, const QString& filePath,
    std::function<void(const QString& text, const QVariantMap& map)> onReply, UgcFailCallback onFail,
    UgcProgressCallback onProgress);
// Posts body to the upload-record API through the network service (method code 3); onData gets the
// answer's "data" object, empty when it has none.
PIVRA_EXPORT void requestUgcUploadInfo(
    const QVariantMap& body, std::function<void(const QVariantMap& data)> onData, UgcFailCallback onFail);
// Posts body to the upload-record API through the SDK; onId gets the answer's positive "data"."id" in
// decimal, empty for any other answer.
PIVRA_EXPORT void requestUgcUploadInfo(
    const QVariantMap& body, std::function<void(const QString& id)> onId, UgcFailCallback onFail);
// Posts the upload telemetry event "pivra_pivrastore_upload" of a record.
PIVRA_EXPORT void sendUploadInfo(const QString& mode, const KUgcResourceInfo& record);

// The indented JSON text of body with every 64-bit integer written exactly (the plain JSON writer
// passes integers through a double, which changes those above 2^53).
QByteArray jsonBodyBytes(const QVariantMap& body);

} // namespace UGCUtil
