#include "support/testenvironment.h"

#include "control/resetall.h"
#include "veskara/kveskapplication.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <memory>

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
// Qt's own: the platform plugin, and the system bus thread that the network bearer plugin starts and
// never joins.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:QGuiApplicationPrivate::createPlatformIntegration\n"
           "leak:libqconnmanbearer.so\n";
}
#endif

namespace {

// Each case starts from the same state whether it runs alone or after others in one process: a
// root folder of its own, the stand-ins reset, the library's process-wide caches emptied.
class FreshStatePerCase : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override
    {
        pivratest::resetProcessState();
        m_root = std::make_unique<pivratest::TestRoot>();
    }
    void OnTestEnd(const testing::TestInfo&) override
    {
        pivratest::settleAfterCase();
        m_root.reset();
    }

private:
    std::unique_ptr<pivratest::TestRoot> m_root;
};

} // namespace

// Every test program runs inside the suite's application object on Qt's offscreen platform.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    pivratest::prepareProcessEnvironment();
    KVeskApplication app(argc, argv);
    pivratest::TestRoot processRoot;
    testing::UnitTest::GetInstance()->listeners().Append(new FreshStatePerCase);
    return RUN_ALL_TESTS();
}
