#pragma once

#include <QList>
#include <QMutex>
#include <QMutexLocker>

namespace control {

// An ordered, thread-safe list of what a stand-in was asked.
template <typename T> class RecordList {
public:
    void append(const T& item)
    {
        QMutexLocker lock(&m_mutex);
        m_items.append(item);
    }
    QList<T> all() const
    {
        QMutexLocker lock(&m_mutex);
        return m_items;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_items.clear();
    }

private:
    mutable QMutex m_mutex;
    QList<T> m_items;
};

} // namespace control
