/*
 * Shared tag strings that writers pass as the first argument to the logger. As inline constants
 * they can sit in a header included from many sources and still be one object each. A constant's
 * name and its text often differ, so search for the constant in code and for the text in logs.
 */
#pragma once

#include <QString>

// The tag of every log line the library writes, one per writer. The texts are what log readers
// search for; keep them as they are.
namespace pivra {
namespace logtag {

inline const QString commonJsApi = QStringLiteral("KPivraCommonJsApi");
inline const QString jsApiLite = QStringLiteral("kpivrajsapilite");
inline const QString safeCommonJsApi = QStringLiteral("KPivraSafeCommonJSAPI");
inline const QString payDialog = QStringLiteral("KPivraJsApiLite::openPivraUnifyPayDlg");
inline const QString commonUtilHandler = QStringLiteral("KPivraCommonUtilHandler");
inline const QString jsLiteUtilHandler = QStringLiteral("KPivraJsLiteUtilHandler");
inline const QString commonWebWidget = QStringLiteral("KPivraCommonWebWidget");
inline const QString webPageProfiler = QStringLiteral("KPivraWebPageProfiler");
inline const QString pageOpener = QStringLiteral("openPivraPage");
inline const QString splitShopOpener = QStringLiteral("KxSplitResourceShopOpenLite");
inline const QString hostServiceCall = QStringLiteral("callApplyPivraResource");
inline const QString hostServiceReply = QStringLiteral("KxResourceShopController::recv_applyPivraResource");
inline const QString httpSettings = QStringLiteral("KPivraHttpSettings");
inline const QString eventStream = QStringLiteral("KHttpAccessSSEventsAccess");
inline const QString customProps = QStringLiteral("KCustomPropsHelper");
// Written when a loaded module's file name can't be read.
inline const QString modulePath = QStringLiteral("kpivramodulepath");
// The base library uses two tags: this one marks a failed load, the next one a plug-in that the
// plug-in manager does not know.
inline const QString baseLibraryLoad = QStringLiteral("KPivraBase");
inline const QString baseLibraryPlugin = QStringLiteral("KPivraResBaseLib");
// Serves both purposes for the core-lite library, so its load failures and missing plug-in lines
// differ only in their message.
inline const QString coreLiteLibrary = QStringLiteral("KPivraCoreLite");
inline const QString ugcPicturePrepare = QStringLiteral("KUgcPicturePrepareAction");
inline const QString ugcCloudUpload = QStringLiteral("KUgcCloudResourceUploadAction");
inline const QString ugcCloudDelete = QStringLiteral("KUgcCloudResourceDeleteAction");
inline const QString ugcAddRecord = QStringLiteral("KUgcPivraAddRecordAction");

} // namespace logtag
} // namespace pivra
