#include "veskara/kveskapplication.h"

KVeskApplication::KVeskApplication(int& argc, char** argv)
    : KCoreApplication(argc, argv)
{
}

KVeskApplication::~KVeskApplication() = default;

KVeskApplication* KVeskApplication::instance()
{
    return qobject_cast<KVeskApplication*>(QCoreApplication::instance());
}
