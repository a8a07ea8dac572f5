#pragma once

#include "base/kpivraexport.h"

#include <QString>

#include <functional>

// Whether a web page's host may act for a store app: the host proves it by serving the app's
// registered signature text at the registered path; a proven host is remembered for 30 days.
namespace KPivraPageHostHelper {

enum Error {
    Valid = 0, // partner host, remembered host or signature match
    EmptyArgument = 1, // app id or URL empty
    SignMismatch = 2, // the signature file's text differs from the registered signature
    SignDownloadFailed = 3, // the signature file could not be fetched, or not over a trusted scheme
    AppInfoFailed = 4, // the app's registration could not be fetched, was refused or is unusable
};

// Answers callback exactly once: before returning for an empty argument, a partner host or a
// remembered host, otherwise later through the event loop. The signature is fetched only over
// https, or over http from a loopback host. An empty callback does nothing.
// GUI thread only; the thread must run an event loop.
PIVRA_EXPORT void checkPageHostSignValid(
    const QString& appid, const QString& url, std::function<void(KPivraPageHostHelper::Error)> callback);

} // namespace KPivraPageHostHelper
