/*
 * Runs tables of URLs through KProcess::checkUrl while the decision comes from the default list,
 * from a list the test sets, or from a predicate that overrides the list until it is cleared.
 */
#include "plax/plaxproduct.h"

#include "control/plaxcontrol.h"
#include "support/urlchecksettings.h"

#include <gtest/gtest.h>

namespace {

struct UrlCase {
    const char* url;
    bool accepted;
};

void expectChecks(const std::vector<UrlCase>& cases)
{
    for (const UrlCase& c : cases)
        EXPECT_EQ(plax::ksafe::KProcess::checkUrl(QString::fromUtf8(c.url)), c.accepted) << c.url;
}

TEST(UrlCheckTest, DefaultListAcceptsHttpsOnTheStoreDomainOnly)
{
    // "evilstore.test" ends with the text "store.test" but is no subdomain of it, so a plain
    // comparison of endings would wrongly let it in. Scheme and host match in capitals too, and a
    // user name before the host is refused.
    expectChecks({
        { "https://store.test/page", true },
        { "https://pay.store.test:8443/win?x=1", true },
        { "HTTPS://PAY.STORE.TEST/", true },
        { "http://store.test/", false },
        { "https://evilstore.test/", false },
        { "https://store.test.evil.example/", false },
        { "https://user@store.test/", false },
        { "file:///etc/passwd", false },
        { "https:///nohost", false },
        { "", false },
        { "not a url", false },
    });
}

TEST(UrlCheckTest, ConfiguredListReplacesTheDefault)
{
    // The entry " HTTPS " has to work in spite of its spaces and capitals.
    pivratest::setAllowedUrls({ QStringLiteral("http"), QStringLiteral(" HTTPS ") }, { QStringLiteral("127.0.0.1") });
    expectChecks({
        { "http://127.0.0.1:8080/a", true },
        { "https://127.0.0.1/a", true },
        { "http://localhost:8080/a", false },
        { "https://store.test/", false },
        { "ftp://127.0.0.1/", false },
    });

    // An empty host list accepts no host; it doesn't mean "any host" or bring the default back.
    pivratest::setAllowedUrls({ QStringLiteral("https") }, {});
    expectChecks({ { "https://127.0.0.1/", false }, { "https://store.test/", false } });
}

TEST(UrlCheckTest, TestPredicateDecidesUntilCleared)
{
    control::setUrlCheck([](const QString& url) { return url == QLatin1String("http://anything.example/"); });
    expectChecks({ { "http://anything.example/", true }, { "https://store.test/", false } });
    // An empty function removes the predicate, and both answers turn round.
    control::setUrlCheck({});
    expectChecks({ { "http://anything.example/", false }, { "https://store.test/", true } });
}

} // namespace
