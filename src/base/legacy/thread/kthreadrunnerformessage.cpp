#include "base/legacy/thread/kthreadrunnerformessage.h"

#include "plax/plaxdirs.h"
#include "qlolite/kxloggerlite.h"

#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QStringList>

namespace pivra {
namespace base {

namespace {

constexpr int kNameBufferSize = 260;
constexpr int kDestroyWaitMs = 1500;

// Shared by every message runner of the process.
WCHAR g_className[kNameBufferSize] = {};
WCHAR g_windowName[kNameBufferSize] = {};

QString moduleName()
{
    return plax::dirs::getModuleName(reinterpret_cast<const void*>(&KThreadRunnerForMessage::staticWindowProc))
        .toLower();
}

void fillBuffer(WCHAR* buffer, const QString& text)
{
    const int length = qMin(text.size(), kNameBufferSize - 1);
    for (int i = 0; i < length; ++i)
        buffer[i] = static_cast<WCHAR>(text.at(i).unicode());
    buffer[length] = 0;
}

QString bufferText(const WCHAR* buffer)
{
    return QString::fromUtf16(buffer);
}

} // namespace

// The message-only window, made and destroyed on the worker. It reaches the runner only through
// this record, which the destructor cuts off first.
struct KThreadRunnerForMessage::Window {
    void create();
    void destroy();

    // Held while a message reaches the runner; recursive, as a receiver may send to the window.
    QRecursiveMutex mutex;
    KThreadRunnerForMessage* runner = nullptr;
    // Worker thread only.
    HINSTANCE instance = nullptr;
    bool classRegistered = false;
    HWND handle = nullptr;
};

void KThreadRunnerForMessage::Window::create()
{
    if (handle)
        return;
    const QString tag = moduleName();
    instance = GetModuleHandleW(nullptr);

    WNDCLASSEXW windowClass {};
    // The structure's real size: a fixed 32-bit size makes registration fail in a 64-bit build.
    windowClass.cbSize = sizeof(WNDCLASSEXW);
    windowClass.style = 0;
    windowClass.lpfnWndProc = &KThreadRunnerForMessage::staticWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = g_className;
    classRegistered = RegisterClassExW(&windowClass) != 0;

    const HWND window
        = CreateWindowExW(0, g_className, g_windowName, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this);
    const DWORD error = GetLastError();
    handle = window;

    KxLoggerLite::writeInfo(tag,
        QStringList { QStringLiteral("KThreadRunnerForMessage::createMessageWindow "), QStringLiteral("hwnd:"),
            QString::number(reinterpret_cast<quintptr>(window)), QStringLiteral("classname"), bufferText(g_className),
            QStringLiteral("windowName"), bufferText(g_windowName) }
            .join(QLatin1Char(' ')));
    if (!IsWindow(handle)) {
        KxLoggerLite::writeError(tag,
            QStringList { QStringLiteral("KThreadRunnerForMessage::createMessageWindow error"), QString::number(error) }
                .join(QLatin1Char(' ')));
        return;
    }

    if (winsysinfo::windowsVersion() >= 0x90) {
        // Lets processes of lower integrity send WM_COPYDATA.
        if (HMODULE user32 = LoadLibraryW(u"User32.dll")) {
            auto change = reinterpret_cast<ChangeWindowMessageFilterExFunc>(
                GetProcAddress(user32, "ChangeWindowMessageFilterEx"));
            if (change)
                change(handle, WM_COPYDATA, MSGFLT_ALLOW, nullptr);
        }
    }
}

void KThreadRunnerForMessage::Window::destroy()
{
    if (handle)
        DestroyWindow(handle);
    handle = nullptr;
    if (classRegistered)
        UnregisterClassW(g_className, instance);
    classRegistered = false;
}

KThreadRunnerForMessage::KThreadRunnerForMessage()
    : KThreadRunner(Message)
    , m_window(std::make_shared<Window>())
{
    m_window->runner = this;
    const QString module = moduleName();
    fillBuffer(g_className, QStringLiteral("DCDF7F48-842B-461A-8728-48A398E28834_%1").arg(module));
    fillBuffer(g_windowName, QStringLiteral("ThreadRunnerWindow_%1").arg(module));
}

KThreadRunnerForMessage::~KThreadRunnerForMessage()
{
    {
        // Waits for a message the worker is handing to the receivers.
        QMutexLocker lock(&m_window->mutex);
        m_window->runner = nullptr;
    }
    // The window belongs to the worker thread and can only be destroyed there.
    const std::shared_ptr<Window> window = m_window;
    m_worker.finish([window](const volatile bool&) { window->destroy(); }, kDestroyWaitMs,
        KThreadTaskLocation(__func__, __FILE__, __LINE__));
}

bool KThreadRunnerForMessage::init()
{
    const std::shared_ptr<Window> window = m_window;
    postTask(
        [window](const volatile bool& cancelled) {
            if (!cancelled)
                window->create();
        },
        KThreadTaskLocation(__func__, __FILE__, __LINE__));
    return true;
}

KThreadTaskCancellerPtr KThreadRunnerForMessage::postTask(
    const KThreadTaskFunction& task, const KThreadTaskLocation& location)
{
    return m_worker.postTask(task, location);
}

KThreadTaskCancellerPtr KThreadRunnerForMessage::postDelayTask(
    const KThreadTaskFunction& task, int delayMs, const KThreadTaskLocation& location)
{
    return m_worker.postDelayTask(task, delayMs, location);
}

LRESULT KThreadRunnerForMessage::staticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* record = create ? static_cast<Window*>(create->lpCreateParams) : nullptr;
        if (record) {
            record->handle = window;
            // Pointer-sized slot: a 32-bit window long would cut the pointer in a 64-bit build.
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record));
        }
    }
    auto* record = reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY && record) {
        const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        return result;
    }
    if (record) {
        QMutexLocker lock(&record->mutex);
        if (record->runner)
            return record->runner->windowProc(message, wParam, lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT KThreadRunnerForMessage::windowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COPYDATA)
        return DefWindowProcW(m_window->handle, message, wParam, lParam);
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    QVariantMap content;
    content.insert(QStringLiteral("type"), QVariant::fromValue<qulonglong>(data ? data->dwData : 0));
    content.insert(QStringLiteral("content"),
        data && data->lpData && data->cbData
            ? QString::fromLocal8Bit(static_cast<const char*>(data->lpData), static_cast<int>(data->cbData))
            : QString());
    QVariantMap notification;
    notification.insert(QStringLiteral("runner"), typeName());
    notification.insert(QStringLiteral("message"), content);
    notify(notification);
    return 1;
}

} // namespace base
} // namespace pivra
