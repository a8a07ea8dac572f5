#pragma once

#include <QMutex>
#include <QMutexLocker>

#include <functional>
#include <optional>
#include <utility>

// Process-wide caches and once-per-process flags register how to forget themselves, so that a test
// program can run many cases in one process from the same starting state (pivra::testhooks). The
// library itself never resets them.
class KProcessState {
public:
    static void registerReset(std::function<void()> reset);
};

// A process-wide value, a test reset gives it back its first value T(): a cache filled on first use,
// a once-per-process flag (KProcessFlag). No mutex of its own: whoever uses it guards it.
template <typename T> class KProcessValue {
public:
    KProcessValue()
    {
        KProcessState::registerReset([this] { m_value = T(); });
    }
    KProcessValue(const KProcessValue&) = delete;
    KProcessValue& operator=(const KProcessValue&) = delete;

    T& operator*() { return m_value; }
    T* operator->() { return &m_value; }

private:
    T m_value {};
};

using KProcessFlag = KProcessValue<bool>;

// A value made on first use and kept for the process, guarded by its own mutex.
template <typename T> class KProcessCached {
public:
    explicit KProcessCached(std::function<T()> make)
        : m_make(std::move(make))
    {
        KProcessState::registerReset([this] {
            QMutexLocker lock(&m_mutex);
            m_value.reset();
        });
    }

    T get()
    {
        QMutexLocker lock(&m_mutex);
        if (!m_value)
            m_value = m_make();
        return *m_value;
    }

private:
    QMutex m_mutex;
    std::function<T()> m_make;
    std::optional<T> m_value;
};
