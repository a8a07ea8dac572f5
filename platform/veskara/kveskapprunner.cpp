#include "veskara/kveskapprunner.h"

KVeskAppRunner::KVeskAppRunner(QObject* parent)
    : QObject(parent)
{
}

KVeskAppRunner::~KVeskAppRunner() = default;

QList<KVeskAppRunner::Run> KVeskAppRunner::runs() const
{
    return m_runs;
}

void KVeskAppRunner::clearRuns()
{
    m_runs.clear();
}

void KVeskAppRunner::on_processHost_veskRunApp(const QString& appId, const QString& entry, const QString& params)
{
    m_runs.append({ appId, entry, params });
}
