#pragma once

#include <QList>
#include <QString>

// Tasks the download manager stand-in was asked to create.
namespace control {

struct FetchraTaskRecord {
    quint64 id = 0;
    QString url;
    int operation = 0;
    int priority = 0;
};

void recordFetchraTask(const FetchraTaskRecord& record);
QList<FetchraTaskRecord> fetchraTasks();
void clearFetchraTasks();

} // namespace control
