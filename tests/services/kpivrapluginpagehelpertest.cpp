#include "services/kpivrapluginpagehelper.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

namespace {

TEST(PluginPageQueryTest, EncodesOnlyWhatWouldAddOrSplitItems)
{
    struct Case {
        const char* what;
        QVariantMap items;
        QString query;
    };
    const Case cases[] = {
        { "empty", {}, QString() },
        { "key order, upper case first", { { "b", "2" }, { "a", "1" }, { "C", "3" } }, "C=3&a=1&b=2" },
        { "plain and non-ASCII text unchanged", { { "name", "caf\u00e9 \u6587 /?:" } }, "name=caf\u00e9 \u6587 /?:" },
        { "item separators in a value", { { "v", "&x=1" } }, "v=%26x%3D1" },
        { "fragment, escape and plus", { { "v", "#%+" } }, "v=%23%25%2B" },
        { "separators in a key", { { "a=b&c", "d" } }, "a%3Db%26c=d" },
        { "numbers and booleans as text", { { "n", 3 }, { "t", true } }, "n=3&t=true" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(KPivraPluginPageHelper::buildQuery(c.items), c.query) << c.what;
}

TEST(PluginPageQueryTest, AValueHoldingSeparatorsStaysOneItem)
{
    const QUrlQuery query(KPivraPluginPageHelper::buildQuery(
        { { "note", "a&pluginName=evil&x=1#f+%41" }, { "pluginName", "kstorepages" } }));
    ASSERT_EQ(query.queryItems().size(), 2);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("note"), QUrl::FullyDecoded), "a&pluginName=evil&x=1#f+%41");
    EXPECT_EQ(query.queryItemValue(QStringLiteral("pluginName")), "kstorepages");
}

} // namespace
