#pragma once

#include "base/legacy/thread/kthreadrunner.h"

#include "win/winmessage.h"

namespace pivra {
namespace base {

// The "message" runner: a worker thread that also owns a message-only window. Another process of
// the same user finds the window by its class name "DCDF7F48-842B-461A-8728-48A398E28834_<module>"
// and window name "ThreadRunnerWindow_<module>" (module: this library's lower-case module name)
// and sends WM_COPYDATA; receivers get {"runner": "message", "message": {"type", "content"}} through
// notify() on the worker thread.
class KThreadRunnerForMessage : public KThreadRunner {
public:
    KThreadRunnerForMessage();
    ~KThreadRunnerForMessage() override;

    // Creates the window shortly after, on the worker thread.
    bool init() override;
    KThreadTaskCancellerPtr postTask(const KThreadTaskFunction& task, const KThreadTaskLocation& location) override;
    KThreadTaskCancellerPtr postDelayTask(
        const KThreadTaskFunction& task, int delayMs, const KThreadTaskLocation& location) override;

    static LRESULT staticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam);

private:
    KThreadTaskPoster* ensurePoster();
    void createMessageWindow();
    void destroyMessageWindow();

    KThreadTaskPoster* m_poster = nullptr;
    HINSTANCE m_instance = nullptr;
    bool m_classRegistered = false;
    HWND m_window = nullptr;
};

} // namespace base
} // namespace pivra
