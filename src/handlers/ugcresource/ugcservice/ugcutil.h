#pragma once

#include "base/resourceinfo.h"
#include "handlers/ugcresource/ugcservice/kugcenum.h"
#include "handlers/ugcresource/ugcservice/kugcresourceinfo.h"

#include <QImage>
#include <QString>
#include <QVariantMap>

// Naming, digests, image scaling and host records of user resources. Every function may run on any
// thread; the digests and the image scaling are meant for a worker thread (they block on the file).
namespace UGCUtil {

// The name of the uploaded file in the user's cloud: a template keeps its local file name; any other
// resource is named "<type display name>_<ms since epoch>_<md5>.<local suffix>".
QString calcFileNameOnCloud(const KUgcResourceInfo& info);

// {"md5", "sha1", "sha256"} of the file's content as lower-case hex texts; an empty map when path
// names no regular file or the file cannot be read to its end. The file is read once; the three
// digests are computed side by side on short-lived threads of their own.
QVariantMap getFileMd5AndSha1(const QString& path);

// Largest file the preparation steps make thumbnails of, in bytes (100 MiB).
qint64 getFilePrepareMaxSize();

// The picture at path, decoded by its content and scaled down to fit side x side (aspect ratio kept)
// when it is larger; a null image when it cannot be read or side is not positive.
QImage getScaledImageFromFile(const QString& path, int side);

// The host's record of a downloaded user resource, handed to the page's apply hook.
ResourceInfo generateAsResourceInfo(const KUgcResourceInfo& info);

// The translated display name of a resource type, "Default" for a type without one.
QString translateResType(KUgcEnum::KUgcResourceType type);

} // namespace UGCUtil
