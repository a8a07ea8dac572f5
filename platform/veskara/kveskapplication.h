#pragma once

#include "coreapp/kcoreapplication.h"

// The host framework's application object; the same instance serves as the suite's application.
class KVeskApplication : public KCoreApplication
{
    Q_OBJECT
public:
    KVeskApplication(int& argc, char** argv);
    ~KVeskApplication() override;

    // The application object when it is a KVeskApplication, else null.
    static KVeskApplication* instance();
};
