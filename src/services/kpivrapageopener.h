#pragma once

#include "base/kpivraexport.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

// Openers of the store's pages for other modules and pages. GUI thread only.

// Whether the app params' "appId" of the plug-in params' "pluginName" can be opened; openMode is
// set to "popup" once an app id is given. The resource plug-in's own shop is never offered here.
PIVRA_EXPORT bool getOpenPivraPageEnabled(const QVariantMap& params, QString& openMode);

// Opens a store page by params' "openmode": "popup" has the host's app runner run "appId" at
// "entry" (queued, later in the event loop); "emedd" has the store's network service load
// "pluginName" and adds the page to the host's main window (the one host lies in, else the current
// one) once the plug-in has loaded. error is cleared on success and else holds the reason; true
// exactly when error is empty afterwards. host may be null or go away before the page opens.
PIVRA_EXPORT bool openPivraPage(const QVariantMap& params, QString& error, QObject* host);
