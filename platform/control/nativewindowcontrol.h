#pragma once

#include <QList>
#include <QPoint>
#include <QString>

#include <functional>

// State of the native-window model of the portable Windows layer: what SendMessageA/W,
// ReleaseCapture and SetWindowLongW were asked, window styles and parents that tests set, and the
// caption drag that WM_NCLBUTTONDOWN with HTCAPTION starts. Windows are their Qt native ids.
// Thread-safe; the drag mover runs on the calling thread (the GUI thread in tests).
namespace control {

struct NativeMessage {
    QString function; // "SendMessageA" or "SendMessageW"
    quintptr window = 0;
    unsigned message = 0;
    quintptr wParam = 0;
    qintptr lParam = 0;
};
void recordNativeMessage(const NativeMessage& message);
QList<NativeMessage> nativeMessages();
// What SendMessageA/W answer for a native (not message-only) window; 0 until set.
void setNativeMessageResult(qintptr result);
qintptr nativeMessageResult();

void recordReleaseCapture();
int releaseCaptureCount();

// GWL_STYLE of a window; windows without a set style answer the model's default for their kind.
void setNativeWindowStyle(quintptr window, qint32 style);
bool nativeWindowStyle(quintptr window, qint32* style);
struct StyleWrite {
    quintptr window = 0;
    qint32 style = 0;
};
void recordStyleWrite(const StyleWrite& write);
QList<StyleWrite> styleWrites();

// What GetParent answers for window (0 for none) instead of the window's Qt parent.
void setNativeParent(quintptr window, quintptr parent);
bool nativeParent(quintptr window, quintptr* parent);

// The caption drag: the window follows the cursor from the press point until the drag ends.
struct CaptionDrag {
    quintptr window = 0;
    QPoint pressPoint;
};
using CaptionDragMover = std::function<void(const QPoint& cursor)>;
void beginCaptionDrag(const CaptionDrag& drag, CaptionDragMover mover);
QList<CaptionDrag> captionDrags();
bool captionDragActive();
// Moves the cursor of the active drag to a global point (the window follows); false without one.
bool moveCaptionDrag(const QPoint& cursor);
void endCaptionDrag();

void clearNativeWindows();

} // namespace control
