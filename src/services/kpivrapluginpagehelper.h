#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

class KVeskPage;
class QObject;

// Placement of a plug-in's page in the host's main window, shared by the store page openers and the
// page methods that open plug-in pages. GUI thread only.
namespace KPivraPluginPageHelper {

// key=value items in ascending key order joined by "&". Keys and values stand as they are (any
// text, non-ASCII included) but for the characters that would add or split items ("&", "=", "#",
// "%", "+"), which are percent-encoded.
QString buildQuery(const QVariantMap& items);

struct PlacementRequest {
    QString pageType;
    QString query;
    bool pageMoveToNext = false;
    // Honour the "closeAfterOpen" property of the page that asked (the first page up host's parents):
    // once the new page is added, its tab is given back and closeAsking runs with it, before the new
    // page becomes current.
    bool closeAskingPage = false;
    std::function<void(KVeskPage*)> closeAsking;
};

struct PlacementResult {
    // Empty when the page was placed.
    QString error;
};

// Adds the page ("pageFrom=" and the hex of the query's UTF-8 bytes) to the main window host lies
// in, else to the application's current one, makes it current and starts it, and with
// pageMoveToNext puts its tab right after the asking page's. host may be null. When the page cannot
// be added, error tells why and nothing has been added. The host may delete the asking page, host
// itself or the new page in any of its calls: what is gone is not touched again.
PlacementResult placePage(const PlacementRequest& request, QObject* host);

} // namespace KPivraPluginPageHelper
