#pragma once

#include "control/nativewindowcontrol.h"
#include "control/webviewcontrol.h"
#include "qlolite/kxwebviewcontainer.h"
#include "support/stubjsapi.h"
#include "support/testenvironment.h"
#include "win/winwindow.h"

#include <QCoreApplication>
#include <QCursor>
#include <QStackedLayout>
#include <QWidget>

// What the draggable widget and dialog tests share: a page API object and native-window helpers.
namespace dragtest {

using TestApi = pivratest::StubJsApi;

inline const QString kPageUrl = QStringLiteral("http://127.0.0.1:9/store/dialog.html");

inline void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

inline quintptr nativeId(QWidget* widget)
{
    return static_cast<quintptr>(widget->winId());
}

// The caption drags the widget's window asked the system for.
inline QList<control::NativeMessage> captionDragRequests()
{
    QList<control::NativeMessage> found;
    for (const control::NativeMessage& m : control::nativeMessages()) {
        if (m.function == QLatin1String("SendMessageA") && m.message == WM_NCLBUTTONDOWN)
            found.append(m);
    }
    return found;
}

inline QList<control::NativeMessage> forwardedMessages()
{
    QList<control::NativeMessage> found;
    for (const control::NativeMessage& m : control::nativeMessages()) {
        if (m.function == QLatin1String("SendMessageW"))
            found.append(m);
    }
    return found;
}

} // namespace dragtest
