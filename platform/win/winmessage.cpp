#include "win/winmessage.h"

#include "control/windowcontrol.h"
#include "win/copydatasender.h"
#include "win/winwindow.h"

#include <QDataStream>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QThread>

namespace {

QString fromWide(LPCWSTR text)
{
    return text ? QString::fromUtf16(text) : QString();
}

struct WindowClass {
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
};

struct Window {
    QString className;
    QString windowName;
    WNDPROC proc = nullptr;
    QThread* thread = nullptr;
    LONG_PTR userData = 0;
    QLocalServer* server = nullptr;
};

// Guards the class and window tables; never held while a window procedure runs.
QMutex g_mutex;
QHash<QPair<QString, HINSTANCE>, WindowClass> g_classes;
QSet<Window*> g_windows;

Window* findWindow(HWND handle)
{
    auto* window = static_cast<Window*>(handle);
    return g_windows.contains(window) ? window : nullptr;
}

WNDPROC procOf(HWND handle)
{
    QMutexLocker lock(&g_mutex);
    Window* window = findWindow(handle);
    return window ? window->proc : nullptr;
}

// Reads (type, length, bytes) frames and answers each with the procedure's result.
void serveConnection(HWND handle, QLocalSocket* socket)
{
    QByteArray buffer;
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [handle, socket, buffer]() mutable {
        buffer.append(socket->readAll());
        while (buffer.size() >= 12) {
            QDataStream in(buffer);
            in.setByteOrder(QDataStream::LittleEndian);
            quint64 type = 0;
            quint32 length = 0;
            in >> type >> length;
            if (length > (64u << 20)) {
                socket->abort();
                return;
            }
            if (quint32(buffer.size() - 12) < length)
                return;
            QByteArray data = buffer.mid(12, int(length));
            buffer.remove(0, 12 + int(length));
            COPYDATASTRUCT cds { static_cast<ULONG_PTR>(type), length, length ? data.data() : nullptr };
            const LRESULT result = SendMessageW(handle, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
            QByteArray answer;
            QDataStream out(&answer, QIODevice::WriteOnly);
            out.setByteOrder(QDataStream::LittleEndian);
            out << qint64(result);
            socket->write(answer);
        }
    });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
}

QLocalServer* openEndpoint(HWND handle, const QString& className, const QString& windowName)
{
    auto* server = new QLocalServer();
    // Only processes of the same user may connect.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = copydata::endpointName(className, windowName);
    if (!server->listen(name)) {
        // A socket file left by an ended process blocks the name.
        QLocalServer::removeServer(name);
        if (!server->listen(name)) {
            delete server;
            return nullptr;
        }
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [server, handle]() {
        while (QLocalSocket* socket = server->nextPendingConnection())
            serveConnection(handle, socket);
    });
    return server;
}

void user32Marker() { }

} // namespace

ATOM RegisterClassExW(const WNDCLASSEXW* windowClass)
{
    if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXW) || !windowClass->lpfnWndProc
        || !windowClass->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    QMutexLocker lock(&g_mutex);
    const auto key = qMakePair(fromWide(windowClass->lpszClassName), windowClass->hInstance);
    if (g_classes.contains(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    g_classes.insert(key, { windowClass->lpfnWndProc, windowClass->hInstance });
    return static_cast<ATOM>(0xC000 + g_classes.size());
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance)
{
    QMutexLocker lock(&g_mutex);
    const QString name = fromWide(className);
    if (!g_classes.contains(qMakePair(name, instance))) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return 0;
    }
    for (Window* window : qAsConst(g_windows)) {
        if (window->className == name) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return 0;
        }
    }
    g_classes.remove(qMakePair(name, instance));
    return 1;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    if (parent != HWND_MESSAGE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* window = new Window;
    window->className = fromWide(className);
    window->windowName = fromWide(windowName);
    window->thread = QThread::currentThread();
    {
        QMutexLocker lock(&g_mutex);
        const auto it = g_classes.constFind(qMakePair(window->className, instance));
        if (it == g_classes.constEnd()) {
            delete window;
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        window->proc = it->proc;
        g_windows.insert(window);
    }
    CREATESTRUCTW create { param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName,
        className, exStyle };
    const LPARAM createParam = reinterpret_cast<LPARAM>(&create);
    if (!window->proc(window, WM_NCCREATE, 0, createParam) || window->proc(window, WM_CREATE, 0, createParam) == -1) {
        DestroyWindow(window);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    window->server = openEndpoint(window, window->className, window->windowName);
    return window;
}

BOOL DestroyWindow(HWND handle)
{
    Window* window = nullptr;
    {
        QMutexLocker lock(&g_mutex);
        window = findWindow(handle);
    }
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (window->thread != QThread::currentThread()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    delete window->server;
    window->server = nullptr;
    window->proc(window, WM_DESTROY, 0, 0);
    window->proc(window, WM_NCDESTROY, 0, 0);
    {
        QMutexLocker lock(&g_mutex);
        g_windows.remove(window);
    }
    delete window;
    return 1;
}

BOOL IsWindow(HWND handle)
{
    QMutexLocker lock(&g_mutex);
    return findWindow(handle) ? 1 : 0;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName)
{
    const QString cls = fromWide(className);
    const QString name = fromWide(windowName);
    QMutexLocker lock(&g_mutex);
    for (Window* window : qAsConst(g_windows)) {
        if ((!className || window->className == cls) && (!windowName || window->windowName == name))
            return window;
    }
    return nullptr;
}

LRESULT DefWindowProcW(HWND, UINT message, WPARAM, LPARAM)
{
    control::recordDefWindowProc(message);
    return message == WM_NCCREATE ? 1 : 0;
}

LRESULT SendMessageW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    QThread* thread = nullptr;
    QObject* context = nullptr;
    {
        QMutexLocker lock(&g_mutex);
        Window* window = findWindow(handle);
        if (!window) {
            lock.unlock();
            // Not a message-only window: the native window of a Qt window, or no window at all.
            return winwindow::sendToNativeWindow(handle, message, wParam, lParam);
        }
        thread = window->thread;
        context = window->server;
    }
    if (thread == QThread::currentThread()) {
        const WNDPROC proc = procOf(handle);
        return proc ? proc(handle, message, wParam, lParam) : 0;
    }
    if (!context)
        return 0;
    LRESULT result = 0;
    QMetaObject::invokeMethod(
        context,
        [&result, handle, message, wParam, lParam]() {
            const WNDPROC proc = procOf(handle);
            result = proc ? proc(handle, message, wParam, lParam) : 0;
        },
        Qt::BlockingQueuedConnection);
    return result;
}

LONG_PTR SetWindowLongPtrW(HWND handle, int index, LONG_PTR value)
{
    QMutexLocker lock(&g_mutex);
    Window* window = findWindow(handle);
    if (!window || index != GWLP_USERDATA) {
        SetLastError(window ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const LONG_PTR previous = window->userData;
    window->userData = value;
    return previous;
}

LONG_PTR GetWindowLongPtrW(HWND handle, int index)
{
    QMutexLocker lock(&g_mutex);
    Window* window = findWindow(handle);
    if (!window || index != GWLP_USERDATA) {
        SetLastError(window ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return window->userData;
}

HMODULE LoadLibraryW(LPCWSTR fileName)
{
    if (fromWide(fileName).compare(QLatin1String("User32.dll"), Qt::CaseInsensitive) != 0) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<HMODULE>(&user32Marker);
}

FARPROC GetProcAddress(HMODULE module, const char* procName)
{
    if (module != reinterpret_cast<HMODULE>(&user32Marker) || !procName
        || qstrcmp(procName, "ChangeWindowMessageFilterEx") != 0)
        return nullptr;
    return reinterpret_cast<FARPROC>(&ChangeWindowMessageFilterEx);
}

BOOL ChangeWindowMessageFilterEx(HWND window, UINT message, DWORD action, CHANGEFILTERSTRUCT*)
{
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (action == MSGFLT_ALLOW)
        control::recordAllowedWindowMessage(message);
    return 1;
}

namespace winsysinfo {

int windowsVersion()
{
    return 0x00c0;
}

} // namespace winsysinfo
