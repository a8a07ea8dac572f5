/*
 * Takes seven folder lookups of plax::dirs through two removals, first of the folder itself and
 * then of the whole test root, and expects the same path and an existing folder each time.
 */
#include "plax/plaxdirs.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace {

// Each folder function hands out a folder that is there, also once something removed the folder or
// the whole root after an earlier call.
TEST(PlaxDirsTest, FoldersAreThereAlsoAfterTheRootWasRemoved)
{
    pivratest::TestRoot root;
    // Held as functions, not as paths, because each lookup has to run again after a removal.
    // officeData appears twice, once for each value of its flag.
    const std::pair<const char*, std::function<QString()>> folders[] = {
        { "root", [] { return plax::dirs::root(); } },
        { "officeData", [] { return plax::dirs::officeData(false); } },
        { "officeDataRoaming", [] { return plax::dirs::officeData(true); } },
        { "officeHome", [] { return plax::dirs::officeHome(); } },
        { "frameworks", [] { return plax::dirs::frameworks(); } },
        { "downloadTemplates", [] { return plax::dirs::downloadTemplates(); } },
        { "morvaneHome", [] { return plax::dirs::morvaneHome(); } },
    };
    for (const auto& folder : folders) {
        SCOPED_TRACE(folder.first);
        const QString first = folder.second();
        EXPECT_TRUE(QFileInfo(first).isDir());
        ASSERT_TRUE(QDir(first).removeRecursively());
        EXPECT_EQ(folder.second(), first);
        EXPECT_TRUE(QFileInfo(first).isDir()) << "a removed folder is made again";

        // This takes the parent folders away too, so making only the last folder of the path would
        // not be enough.
        ASSERT_TRUE(QDir(root.path()).removeRecursively());
        EXPECT_EQ(folder.second(), first);
        EXPECT_TRUE(QFileInfo(first).isDir()) << "a removed root is made again";
    }
}

} // namespace
