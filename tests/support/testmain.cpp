#include "support/testenvironment.h"

#include "veskara/kveskapplication.h"

#include <gtest/gtest.h>

#include <QByteArray>

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:QGuiApplicationPrivate::createPlatformIntegration\n";
}
#endif

// Every test program runs inside the suite's application object on Qt's offscreen platform, with
// a root folder of its own.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    pivratest::prepareProcessEnvironment();
    KVeskApplication app(argc, argv);
    pivratest::TestRoot root;
    return RUN_ALL_TESTS();
}
