#include "control/nativewindowcontrol.h"

#include <QHash>
#include <QMutex>

namespace control {

namespace {

QMutex g_mutex;
QList<NativeMessage> g_messages;
qintptr g_messageResult = 0;
int g_releaseCaptures = 0;
QHash<quintptr, qint32> g_styles;
QList<StyleWrite> g_styleWrites;
QHash<quintptr, quintptr> g_parents;
QList<CaptionDrag> g_drags;
bool g_dragActive = false;
CaptionDragMover g_mover;

} // namespace

void recordNativeMessage(const NativeMessage& message)
{
    QMutexLocker lock(&g_mutex);
    g_messages.append(message);
}

QList<NativeMessage> nativeMessages()
{
    QMutexLocker lock(&g_mutex);
    return g_messages;
}

void setNativeMessageResult(qintptr result)
{
    QMutexLocker lock(&g_mutex);
    g_messageResult = result;
}

qintptr nativeMessageResult()
{
    QMutexLocker lock(&g_mutex);
    return g_messageResult;
}

void recordReleaseCapture()
{
    QMutexLocker lock(&g_mutex);
    ++g_releaseCaptures;
}

int releaseCaptureCount()
{
    QMutexLocker lock(&g_mutex);
    return g_releaseCaptures;
}

void setNativeWindowStyle(quintptr window, qint32 style)
{
    QMutexLocker lock(&g_mutex);
    g_styles.insert(window, style);
}

bool nativeWindowStyle(quintptr window, qint32* style)
{
    QMutexLocker lock(&g_mutex);
    const auto it = g_styles.constFind(window);
    if (it == g_styles.constEnd())
        return false;
    if (style)
        *style = it.value();
    return true;
}

void recordStyleWrite(const StyleWrite& write)
{
    QMutexLocker lock(&g_mutex);
    g_styleWrites.append(write);
}

QList<StyleWrite> styleWrites()
{
    QMutexLocker lock(&g_mutex);
    return g_styleWrites;
}

void setNativeParent(quintptr window, quintptr parent)
{
    QMutexLocker lock(&g_mutex);
    g_parents.insert(window, parent);
}

bool nativeParent(quintptr window, quintptr* parent)
{
    QMutexLocker lock(&g_mutex);
    const auto it = g_parents.constFind(window);
    if (it == g_parents.constEnd())
        return false;
    if (parent)
        *parent = it.value();
    return true;
}

void beginCaptionDrag(const CaptionDrag& drag, CaptionDragMover mover)
{
    QMutexLocker lock(&g_mutex);
    g_drags.append(drag);
    g_dragActive = true;
    g_mover = std::move(mover);
}

QList<CaptionDrag> captionDrags()
{
    QMutexLocker lock(&g_mutex);
    return g_drags;
}

bool captionDragActive()
{
    QMutexLocker lock(&g_mutex);
    return g_dragActive;
}

bool moveCaptionDrag(const QPoint& cursor)
{
    CaptionDragMover mover;
    {
        QMutexLocker lock(&g_mutex);
        if (!g_dragActive)
            return false;
        mover = g_mover;
    }
    // Outside the lock: moving a window sends Qt events that may reach the model again.
    if (mover)
        mover(cursor);
    return true;
}

void endCaptionDrag()
{
    QMutexLocker lock(&g_mutex);
    g_dragActive = false;
    g_mover = nullptr;
}

void clearNativeWindows()
{
    QMutexLocker lock(&g_mutex);
    g_messages.clear();
    g_messageResult = 0;
    g_releaseCaptures = 0;
    g_styles.clear();
    g_styleWrites.clear();
    g_parents.clear();
    g_drags.clear();
    g_dragActive = false;
    g_mover = nullptr;
}

} // namespace control
