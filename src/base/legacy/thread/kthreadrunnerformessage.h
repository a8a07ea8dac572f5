#pragma once

#include "base/legacy/thread/kthreadrunner.h"
#include "base/legacy/thread/kthreadrunnerworker.h"

#include "win/winmessage.h"

#include <memory>

namespace pivra {
namespace base {

// The "message" runner: a worker thread that also owns a message-only window. Another process of
// the same user finds the window by its class name "DCDF7F48-842B-461A-8728-48A398E28834_<module>"
// and window name "ThreadRunnerWindow_<module>" (module: this library's lower-case module name)
// and sends WM_COPYDATA; receivers get {"runner": "message", "message": {"type", "content"}} through
// notify() on the worker thread. The window is destroyed on the worker; when the worker is busy past
// the destroy wait, that happens after its current task, and the window no longer reaches the
// runner meanwhile.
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
    struct Window;

    KThreadRunnerWorker m_worker;
    // Shared with the window and the tasks on the worker, which may outlive the runner.
    std::shared_ptr<Window> m_window;
};

} // namespace base
} // namespace pivra
