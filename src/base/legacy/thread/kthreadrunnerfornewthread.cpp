#include "base/legacy/thread/kthreadrunnerfornewthread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace pivra {
namespace base {

namespace {

// Joins the posters whose task has ended. A poster cannot join its own thread, and waiting for the
// posting thread's (or the main thread's) event loop would keep every ended thread and its
// descriptors until that loop runs again. One reaper thread runs while there are posters to join
// and ends when there are none.
class PosterReaper {
public:
    static PosterReaper& instance()
    {
        // Never destroyed: a reaper may still be running when the process exits.
        static PosterReaper* reaper = new PosterReaper;
        return *reaper;
    }

    void reap(KThreadTaskPoster* poster)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_posters.push_back(poster);
        if (m_running)
            return;
        // The new thread waits for the lock, so it sees m_running set.
        try {
            std::thread([this] { run(); }).detach();
            m_running = true;
        } catch (const std::system_error&) {
            // No thread to be had now (threads or descriptors run out): the poster stays queued
            // and the next reap tries again.
        }
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_posters.empty()) {
            KThreadTaskPoster* poster = m_posters.front();
            m_posters.pop_front();
            lock.unlock();
            // Its task has returned: the worker ends at once and the delete waits for it.
            delete poster;
            lock.lock();
        }
        m_running = false;
    }

    std::mutex m_mutex;
    std::deque<KThreadTaskPoster*> m_posters;
    bool m_running = false;
};

} // namespace

KThreadRunnerForNewThread::KThreadRunnerForNewThread()
    : KThreadRunner(NewThread)
{
}

KThreadTaskCancellerPtr KThreadRunnerForNewThread::postTask(
    const KThreadTaskFunction& task, const KThreadTaskLocation& location)
{
    return createThreadPosterTask(task, 0, false, location);
}

KThreadTaskCancellerPtr KThreadRunnerForNewThread::postDelayTask(
    const KThreadTaskFunction& task, int delayMs, const KThreadTaskLocation& location)
{
    return createThreadPosterTask(task, delayMs, true, location);
}

KThreadTaskCancellerPtr KThreadRunnerForNewThread::createThreadPosterTask(
    const KThreadTaskFunction& task, int delayMs, bool delayed, const KThreadTaskLocation& location)
{
    KThreadTaskPoster* poster = KThreadTaskPoster::create();
    if (!poster)
        return nullptr;
    // The poster runs this one task, so nothing else can delete it before the task ends.
    const KThreadTaskFunction wrapped = [task, poster](const volatile bool& cancelled) {
        if (!cancelled && task)
            task(cancelled);
        PosterReaper::instance().reap(poster);
    };
    return delayed ? poster->postDelayTask(wrapped, delayMs, location) : poster->postTask(wrapped, location);
}

} // namespace base
} // namespace pivra
