#pragma once

#include "qlolite/kpivraresnetworktypes.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QVariantMap>

#include <functional>

// The store's resource-library API, which keeps the user's collection of uploaded resources.

// The domain URL of "pivraapivym" followed by "/proxy/resource-lib"; empty without the application
// object or its domain manager.
QString ugcResourceLibBaseUrl();

namespace UGCResourceLib {

// The base URL followed by pathTemplate, whose "%1" becomes this library's "rmsp" value and whose
// "%2" becomes argument; both are percent-encoded, so neither can add query items of its own.
QString url(const QString& pathTemplate, const QString& argument = QString());

// Sends one request through the store's network service (5000 ms, no retry). False, with nothing
// sent, without the network service; otherwise exactly one of onReply and onFail follows, later.
// onFail gets the service's record: an HTTP status of 0 means no answer came (time-out, no
// connection), so the store may or may not have done what was asked.
bool request(const QString& url, const QVariantMap& args, int method, std::function<void(const QByteArray&)> onReply,
    std::function<void(const kpivraresnetwork::DownloadFailInfo&)> onFail);

// Whether a failed remove request was answered by the store itself with "not found": HTTP 404 with
// {"result":"error","msg":"no such record"}. Any other 404 (a proxy's page, a gateway's JSON after a
// changed route) is not the store's answer.
bool isNotFoundAnswer(const kpivraresnetwork::DownloadFailInfo& info);

// The store's id of a record as decimal text: a positive integer, given as a JSON number or as decimal
// digits; empty for anything else (an object, a fraction, zero, a negative or out-of-range number).
QString usableRecordId(const QJsonValue& value);

// Removes the store record id from the user's collection. done gets true when the store answered
// "ok" or not found (the record is gone either way), else false with the reason; false, with
// nothing sent, without the network service.
bool removeRecord(const QString& id, std::function<void(bool removed, const QString& reason)> done);

// This library's module name as the plax folders report it (for "rmsp" and the SDK's module fields).
QString moduleName();

// Whether a reply body is a JSON object whose "result" is the text "ok".
bool isOkReply(const QByteArray& body);

} // namespace UGCResourceLib
