#pragma once

#include <QString>

// Parameters of one download task.
class FetchraParams {
public:
    void setUrl(const QString& url) { m_url = url; }
    QString url() const { return m_url; }
    // 5: a query whose answer body is handed back as text.
    void setOperation(int operation) { m_operation = operation; }
    int operation() const { return m_operation; }
    void setPriority(int priority) { m_priority = priority; }
    int priority() const { return m_priority; }

private:
    QString m_url;
    int m_operation = 0;
    int m_priority = 0;
};
