#include "base/legacy/thread/kthreadrunnerformessage.h"

#include "plax/plaxdirs.h"
#include "qlolite/kxloggerlite.h"

#include <QSemaphore>
#include <QStringList>
#include <QThread>

#include <memory>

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

KThreadRunnerForMessage::KThreadRunnerForMessage()
    : KThreadRunner(Message)
{
    const QString module = moduleName();
    fillBuffer(g_className, QStringLiteral("DCDF7F48-842B-461A-8728-48A398E28834_%1").arg(module));
    fillBuffer(g_windowName, QStringLiteral("ThreadRunnerWindow_%1").arg(module));
}

KThreadRunnerForMessage::~KThreadRunnerForMessage()
{
    // The window belongs to the worker thread and can only be destroyed there.
    if (m_poster && QThread::currentThread() == m_poster->workerThread()) {
        destroyMessageWindow();
    } else if (m_poster) {
        auto done = std::make_shared<QSemaphore>();
        const KThreadTaskCancellerPtr posted = m_poster->postTask(
            [this, done](const volatile bool&) {
                destroyMessageWindow();
                done->release();
            },
            KThreadTaskLocation(__func__, __FILE__, __LINE__));
        if (posted)
            done->tryAcquire(1, kDestroyWaitMs);
    }
    delete m_poster;
    m_poster = nullptr;
}

bool KThreadRunnerForMessage::init()
{
    const QPointer<KThreadRunnerForMessage> self(this);
    postTask(
        [self](const volatile bool& cancelled) {
            if (!cancelled && self)
                self->createMessageWindow();
        },
        KThreadTaskLocation(__func__, __FILE__, __LINE__));
    return true;
}

KThreadTaskPoster* KThreadRunnerForMessage::ensurePoster()
{
    QMutexLocker lock(&m_mutex);
    if (!m_poster)
        m_poster = KThreadTaskPoster::create();
    return m_poster;
}

KThreadTaskCancellerPtr KThreadRunnerForMessage::postTask(
    const KThreadTaskFunction& task, const KThreadTaskLocation& location)
{
    KThreadTaskPoster* poster = ensurePoster();
    return poster ? poster->postTask(task, location) : nullptr;
}

KThreadTaskCancellerPtr KThreadRunnerForMessage::postDelayTask(
    const KThreadTaskFunction& task, int delayMs, const KThreadTaskLocation& location)
{
    KThreadTaskPoster* poster = ensurePoster();
    return poster ? poster->postDelayTask(task, delayMs, location) : nullptr;
}

void KThreadRunnerForMessage::createMessageWindow()
{
    if (m_window)
        return;
    const QString tag = moduleName();
    m_instance = GetModuleHandleW(nullptr);

    WNDCLASSEXW windowClass {};
    // The structure's real size: a fixed 32-bit size makes registration fail in a 64-bit build.
    windowClass.cbSize = sizeof(WNDCLASSEXW);
    windowClass.style = 0;
    windowClass.lpfnWndProc = &KThreadRunnerForMessage::staticWindowProc;
    windowClass.hInstance = m_instance;
    windowClass.lpszClassName = g_className;
    m_classRegistered = RegisterClassExW(&windowClass) != 0;

    const HWND window
        = CreateWindowExW(0, g_className, g_windowName, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, m_instance, this);
    const DWORD error = GetLastError();
    m_window = window;

    KxLoggerLite::writeInfo(tag,
        QStringList { QStringLiteral("KThreadRunnerForMessage::createMessageWindow "), QStringLiteral("hwnd:"),
            QString::number(reinterpret_cast<quintptr>(window)), QStringLiteral("classname"), bufferText(g_className),
            QStringLiteral("windowName"), bufferText(g_windowName) }
            .join(QLatin1Char(' ')));
    if (!IsWindow(m_window)) {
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
                change(m_window, WM_COPYDATA, MSGFLT_ALLOW, nullptr);
        }
    }
}

void KThreadRunnerForMessage::destroyMessageWindow()
{
    if (m_window)
        DestroyWindow(m_window);
    m_window = nullptr;
    if (m_classRegistered)
        UnregisterClassW(g_className, m_instance);
    m_classRegistered = false;
}

LRESULT KThreadRunnerForMessage::staticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* runner = create ? static_cast<KThreadRunnerForMessage*>(create->lpCreateParams) : nullptr;
        if (runner) {
            runner->m_window = window;
            // Pointer-sized slot: a 32-bit window long would cut the pointer in a 64-bit build.
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(runner));
        }
    }
    auto* runner = reinterpret_cast<KThreadRunnerForMessage*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY && runner) {
        const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        return result;
    }
    return runner ? runner->windowProc(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT KThreadRunnerForMessage::windowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COPYDATA)
        return DefWindowProcW(m_window, message, wParam, lParam);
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
