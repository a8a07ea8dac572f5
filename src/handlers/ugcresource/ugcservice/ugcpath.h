#pragma once

#include "base/kpivraexport.h"
#include "handlers/ugcresource/ugcservice/kugcenum.h"
#include "handlers/ugcresource/ugcservice/kugcresourceinfo.h"

#include <QString>

// Local and cloud folders of user resources. Reentrant; createNewTempDirPath and
// getDownloadSavedDirPath create the local folders they return.
namespace UGCPath {

// A new, empty folder under the system's temporary folder, readable by its owner only (0700), in
// native separators; every call gives another one.
PIVRA_EXPORT QString createNewTempDirPath();

// The cloud folder of a type in the cloud's own notation: translated levels joined by "|".
PIVRA_EXPORT QString getCloudDirPath(KUgcEnum::KUgcResourceType type);

// The first file in folder whose name ends with "." and the record's suffix (letter case aside),
// absolute; empty when there is none or folder is empty.
PIVRA_EXPORT QString getCloudDownloadedFilePath(const QString& folder, const KUgcResourceInfo& info);

// <office home>/templates/pivraresourceshop/ugc: the folder every UGC download lies in, in native
// separators; not created.
QString getDownloadRootDirPath();

// <office home>/templates/pivraresourceshop/ugc/<type key>/<id>/<md5>, empty levels left out, in
// native separators; created with every missing level. Separators, ".." and characters no file name
// may hold are taken out of the record's id and md5, so the folder always lies inside the UGC folder.
PIVRA_EXPORT QString getDownloadSavedDirPath(const KUgcResourceInfo& info);

// The file a page names for an upload ("localFilePath", "localThumbFilePaths") with every link
// resolved, when it may be sent: a regular file owned by the user running the library, inside the
// UGC folder or the system temporary folder. When the plug-in setting "ugcUploadRoots" (group
// "kpivracommon", a list of folders) is set, its folders replace the temporary folder. Empty for
// anything else: a relative path, a folder, a device, a missing file, a link that leads out.
QString resolvePageUploadFile(const QString& path);

// "storage/pivraresource/ugc/<type key>/<ms since epoch>": the object-storage key prefix of
// thumbnails ("/" on every system).
PIVRA_EXPORT QString getObxDirPath(KUgcEnum::KUgcResourceType type);

} // namespace UGCPath
