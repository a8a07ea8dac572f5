/*
 * Shows title and text bubbles at a button on a host window and checks their size, pixels,
 * placement and lifetime. Small subclasses make the setters callable, and the title one places
 * itself through adjustPos(). The BubbleTest fixture resets the theme and builds host and anchor;
 * tests that vary the DPI factor or the theme do so before they create a bubble. The anchor is the
 * bubble's parent, so tests that expect a deletion watch the bubble through a QPointer and run the
 * deferred deletes themselves. Rendered images are measured and also saved as artifacts.
 */
#include "widgets/kpivralitebubble.h"
#include "qlolite/klitestyle.h"
#include "widgets/kpivralitebubblecontent.h"
#include "widgets/kpivralitebubbletextcontent.h"
#include "widgets/kpivralitetextbubble.h"
#include "widgets/kpivrapluginloadclosebutton.h"
#include "widgettestsupport.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace widgettest;

namespace {

// The title test looks for this colour in the image and takes more than 20 pixels close to it as
// proof that the badge is drawn.
const QColor badgeColour(0xff, 0x4e, 0x37);

// Scales first and cuts the fraction afterwards: 6 at a factor of 1.25 is 7.5 and gives 7.
// Expected values must be cut at the same point as in the widget, or they differ by a pixel.
int dpiInt(int value)
{
    return static_cast<int>(KLiteStyle::dpiScaled(value));
}

// A consumer's title bubble: it sets its texts and points its arrow at the anchor's bottom middle.
class TitleBubble : public KPivraLiteBubble {
public:
    using KPivraLiteBubble::KPivraLiteBubble;
    using KPivraLiteBubble::setMainTitle;
    using KPivraLiteBubble::setShowCloseButton;
    using KPivraLiteBubble::setSubTitle;

    // adjustPos() returns this, so a test can make the placement fail and see that the bubble is
    // not shown.
    bool allowShow = true;

protected:
    // The arrow's tip lies at ArrowLeft across and shadowWidth() - dpiInt(6) down inside the
    // bubble. Moving the top-left corner back by that much from the anchor's bottom middle puts
    // the tip exactly there. At factor 1 the shadow is 12 wide, so the tip is 6 pixels below the
    // bubble's top. Without an anchor the position is left alone.
    bool adjustPos() override
    {
        if (QWidget* anchor = parentWidget()) {
            // A property that was not set comes back invalid, and its toInt() would give 0 and
            // shift the bubble, so 32 scaled is used until it exists.
            const int arrowLeft = property("ArrowLeft").isValid() ? property("ArrowLeft").toInt() : dpiInt(32);
            const QPoint target = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()));
            move(target - QPoint(arrowLeft, shadowWidth() - dpiInt(6)));
        }
        return allowShow;
    }
};

class TextBubble : public KPivraLiteTextBubble {
public:
    using KPivraLiteTextBubble::KPivraLiteTextBubble;
    using KPivraLiteTextBubble::setContent;
};

// Compares by contains() because the text bubble's label holds style markup around the plain
// words. Returns null if no label matches.
QLabel* labelWithText(QWidget* widget, const QString& text)
{
    for (QLabel* label : widget->findChildren<QLabel*>())
        if (label->text().contains(text))
            return label;
    return nullptr;
}

// The tolerance lets in pixels that antialiasing has blended slightly. QColor made from a QRgb
// drops the alpha, so only red, green and blue are compared.
int countNear(const QImage& image, const QColor& colour, int tolerance = 8)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += near(QColor(image.pixel(x, y)), colour, tolerance) ? 1 : 0;
    return count;
}

class BubbleTest : public testing::Test {
protected:
    // The host is shown and settled before a bubble exists, so that mapToGlobal() on the anchor
    // gives its place on the screen when adjustPos() asks for it.
    void SetUp() override
    {
        control::resetTheme();
        host.setGeometry(200, 150, 420, 320);
        anchor = new QPushButton(QStringLiteral("Templates"), &host);
        anchor->setGeometry(60, 40, 120, 30);
        host.show();
        settle();
    }

    QWidget host;
    QPushButton* anchor = nullptr;
};

class TitleBubbleDpiTest : public BubbleTest, public testing::WithParamInterface<double> { };

TEST_P(TitleBubbleDpiTest, ShowsItsTitlesInsideAShapeSizedForTheDpiFactor)
{
    control::setDpiFactor(GetParam());
    // Pure red marks the bubble's body, so the checks below can trace the arrow by the red channel
    // alone.
    control::setThemeValue(
        QStringLiteral("CommonPalette"), QStringLiteral("dlg-background-01"), QStringLiteral("#ff0000"));
    QPointer<TitleBubble> bubble = new TitleBubble(anchor, nullptr, KShadowArrowTop);
    // Texts set before the first show are shown by it.
    bubble->setMainTitle(QStringLiteral("New templates"));
    bubble->setSubTitle(QStringLiteral("VIP"));
    bubble->showItSelf();
    settle();
    ASSERT_TRUE(bubble->isVisible());

    const int shadow = dpiInt(12);
    EXPECT_EQ(bubble->shadowWidth(), shadow);
    // The fraction is cut after the sum. At 1.25 the height 142 becomes 177.5 and the shadow 15,
    // so the bubble is int(207.5) = 207 high and int(322.5) = 322 wide.
    EXPECT_EQ(bubble->size(),
        QSize(int(KLiteStyle::dpiScaled(234) + 2 * shadow), int(KLiteStyle::dpiScaled(142) + 2 * shadow)));
    auto* content = bubble->findChild<KPivraLiteBubbleContent*>();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->size(), QSize(dpiInt(234), dpiInt(142)));
    EXPECT_EQ(content->geometry().topLeft(), QPoint(shadow, shadow));
    ASSERT_NE(labelWithText(bubble, QStringLiteral("New templates")), nullptr);
    ASSERT_NE(labelWithText(bubble, QStringLiteral("VIP")), nullptr);
    EXPECT_EQ(bubble->getTabType(), 0);

    const QImage image = grabImage(bubble);
    const QString name = QString::fromStdString(dpiName(GetParam()));
    saveArtifact(image, QStringLiteral("bubble-title-%1").arg(name));
    EXPECT_GT(countNear(image, badgeColour), 20);

    // The arrow rises from the body's top edge at "ArrowLeft".
    const int tipX = bubble->property("ArrowLeft").toInt();
    // At factor 1 the body starts at y = 12 and the tip stands at y = 6. The loop then checks the
    // column under the tip from y = 7 to 13, that is, down into the body, so a gap between arrow
    // and body would fail it.
    const int tipY = shadow - dpiInt(6);
    for (int y = tipY + 1; y <= shadow + 1; ++y)
        EXPECT_GT(qRed(image.pixel(tipX, y)), 200) << "y " << y;
    // To the side of the tip there must be no body colour, which shows that the red above the body
    // is a narrow arrow and not the body itself reaching higher.
    EXPECT_LT(qRed(image.pixel(tipX + dpiInt(14), tipY + 1)), 100);

    // The consumer's placement puts the tip on the anchor's bottom middle, as the screen shows.
    const QImage screen = composeScreen(&host, { bubble.data() });
    saveArtifact(screen, QStringLiteral("bubble-title-at-anchor-%1").arg(name));
    const QPoint target = anchor->mapTo(&host, QPoint(anchor->width() / 2, anchor->height()));
    int firstRed = -1;
    // The anchor's bottom is at 40 + 30 = 70, so rows 67 to 75 are searched for the first reddish
    // pixel. Comparing red with green leaves out grey shadow pixels, whose channels are equal. If
    // no row matches, firstRed stays -1 and the check after the loop fails.
    for (int y = target.y() - 3; y < target.y() + 6 && firstRed < 0; ++y) {
        const QColor pixel(screen.pixel(target.x(), y));
        if (pixel.red() - pixel.green() > 40)
            firstRed = y;
    }
    EXPECT_NEAR(firstRed, target.y(), 1);
}

INSTANTIATE_TEST_SUITE_P(Dpi, TitleBubbleDpiTest, testing::Values(1.0, 1.25, 1.5),
    [](const testing::TestParamInfo<double>& param) { return dpiName(param.param); });

class TitleBubbleThemeTest : public BubbleTest, public testing::WithParamInterface<Theme> { };

TEST_P(TitleBubbleThemeTest, BodyAndTitleTakeTheSkinColours)
{
    const Theme theme = GetParam();
    applyTheme(theme);
    auto* bubble = new TitleBubble(anchor, nullptr, KShadowArrowTop);
    bubble->setMainTitle(QStringLiteral("Pick a layout"));
    bubble->setSubTitle(QStringLiteral("New"));
    bubble->showItSelf();
    settle();
    const QImage image = grabImage(bubble);
    saveArtifact(image, QStringLiteral("bubble-title-theme-%1").arg(QLatin1String(theme.name)));

    // Taken 10 pixels above the body's lower edge, inside the shadow border, where the plain
    // background is expected; the comparison is exact.
    EXPECT_EQ(QColor(image.pixel(bubble->width() / 2, bubble->height() - bubble->shadowWidth() - 10)),
        theme.dialogBackground);
    const QColor title = labelWithText(bubble, QStringLiteral("Pick a layout"))->palette().color(QPalette::WindowText);
    // The dark title colour has an alpha of 153, which is 60 % of 255. It can be compared exactly
    // because it is read from the palette, not from blended pixels.
    EXPECT_EQ(title, theme.dark ? QColor(255, 255, 255, 153) : QColor(68, 78, 99));
    EXPECT_EQ(
        labelWithText(bubble, QStringLiteral("New"))->palette().color(QPalette::WindowText), QColor(0xff, 0xff, 0xff));
}

INSTANTIATE_TEST_SUITE_P(LightAndDark, TitleBubbleThemeTest, testing::Values(lightTheme, darkTheme),
    [](const testing::TestParamInfo<Theme>& param) { return std::string(param.param.name); });

TEST_F(BubbleTest, HidesWithItsAnchorAndGoesWhenTheAnchorMoves)
{
    QPointer<TitleBubble> bubble = new TitleBubble(anchor, nullptr, KShadowArrowTop);
    bubble->showItSelf();
    ASSERT_TRUE(bubble->isVisible());

    anchor->hide();
    ASSERT_TRUE(bubble);
    EXPECT_FALSE(bubble->isVisible());
    // A bubble hidden along with its anchor must not come back with it.
    anchor->show();
    EXPECT_FALSE(bubble->isVisible());

    // The anchor now belongs to otherHost and is destroyed with it at the end of this test, so the
    // fixture's pointer must not be used after that.
    QWidget otherHost;
    anchor->setParent(&otherHost);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bubble.isNull());
}

TEST_F(BubbleTest, ShowsItselfOnlyBeforeItsFirstShowAndWhenPlaced)
{
    auto* refused = new TitleBubble(anchor, nullptr, KShadowArrowTop);
    refused->allowShow = false;
    refused->showItSelf();
    EXPECT_FALSE(refused->isVisible());

    auto* bubble = new TitleBubble(anchor, nullptr, KShadowArrowTop);
    bubble->showItSelf();
    EXPECT_TRUE(bubble->isVisible());
    bubble->hide();
    // The first show has used up showItSelf(): after a hide() it must leave the bubble hidden.
    bubble->showItSelf();
    EXPECT_FALSE(bubble->isVisible());
}

TEST_F(BubbleTest, TitleBubbleCloseButtonClosesAndDeletesIt)
{
    QPointer<TitleBubble> bubble = new TitleBubble(anchor, nullptr, KShadowArrowTop);
    bubble->setShowCloseButton(true);
    bubble->showItSelf();
    settle();
    auto* button = bubble->findChild<KPivraPluginLoadCloseButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    // 16 is the button's width and 20 its distance from the top and right edges. At factor 1 the
    // bubble is 234 + 24 = 258 wide, which puts the button at x = 222.
    EXPECT_EQ(button->pos(), QPoint(bubble->width() - 16 - 20, 20));
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bubble.isNull());
}

class TextBubbleDpiTest : public BubbleTest, public testing::WithParamInterface<double> { };

TEST_P(TextBubbleDpiTest, MarginsScaleTwiceAndTheHeightFollowsTheText)
{
    control::setDpiFactor(GetParam());
    auto* bubble = new TextBubble(anchor, nullptr, KShadowArrowLeft);
    bubble->setContent(QStringLiteral("Drag a template onto the page."));
    bubble->show();
    settle();

    const int margin = dpiInt(12);
    EXPECT_EQ(bubble->width(), int(KLiteStyle::dpiScaled(204) + 2 * bubble->shadowWidth()));
    auto* content = bubble->findChild<KPivraLiteBubbleTextContent*>();
    ASSERT_NE(content, nullptr);
    // The layout margin is scaled twice, first by dpiInt() and again by dpiScaledMargins(), while
    // the label's own margin is scaled once.
    EXPECT_EQ(content->layout()->contentsMargins(), KLiteStyle::dpiScaledMargins(margin));
    QLabel* label = labelWithText(bubble, QStringLiteral("Drag a template"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->margin(), margin);
    // The line height keeps its fraction: at 1.25, 22 becomes 27.5 and the label must contain
    // "line-height:27.5px;".
    EXPECT_TRUE(label->text().contains(
        QStringLiteral("line-height:%1px;").arg(QString::number(KLiteStyle::dpiScaled(22), 'g'))));
    // The whole text shows.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    // The label's lower edge, mapped into the bubble's coordinates, must stay within the bubble,
    // or the last line would be cut off.
    EXPECT_LE(label->mapTo(bubble, QPoint(0, label->height())).y(), bubble->height());
    const QString name = QString::fromStdString(dpiName(GetParam()));
    saveArtifact(grabImage(bubble), QStringLiteral("bubble-text-%1").arg(name));

    const int shortHeight = bubble->height();
    // New text set while the bubble is visible must make it grow. The label found earlier is used
    // again below, so setContent() has to keep that label.
    bubble->setContent(QStringLiteral("Drag a template onto the page. Templates keep their styles, their "
                                      "fonts and their colours, and you can change each of them afterwards."));
    settle();
    EXPECT_GT(bubble->height(), shortHeight);
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    EXPECT_LE(label->mapTo(bubble, QPoint(0, label->height())).y(), bubble->height());
    saveArtifact(grabImage(bubble), QStringLiteral("bubble-text-long-%1").arg(name));
}

INSTANTIATE_TEST_SUITE_P(Dpi, TextBubbleDpiTest, testing::Values(1.0, 1.25, 1.5),
    [](const testing::TestParamInfo<double>& param) { return dpiName(param.param); });

TEST_F(BubbleTest, TextBubbleAtOneAndAHalfHasMarginsOf27AndALabelMarginOf18)
{
    control::setDpiFactor(1.5);
    auto* bubble = new TextBubble(anchor, nullptr, KShadowArrowTop);
    bubble->show();
    auto* content = bubble->findChild<KPivraLiteBubbleTextContent*>();
    ASSERT_NE(content, nullptr);
    // 12 times 1.5 is 18, the label's margin, and 18 times 1.5 is 27, the layout's.
    EXPECT_EQ(content->layout()->contentsMargins(), QMargins(27, 27, 27, 27));
    EXPECT_EQ(content->findChild<QLabel*>()->margin(), 18);
}

TEST_F(BubbleTest, TextBubbleShownTwiceKeepsOneCloseButtonWhereItWas)
{
    QPointer<TextBubble> bubble = new TextBubble(anchor, nullptr, KShadowArrowTop);
    bubble->setContent(QStringLiteral("Saved to your templates."));
    bubble->show();
    auto* button = bubble->findChild<KPivraPluginLoadCloseButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->pos(), QPoint(bubble->width() - 16 - 20, 20));
    // An odd position chosen on purpose: if the second show placed the button again, the move
    // would be undone and the check would fail.
    button->move(3, 4);
    bubble->hide();
    bubble->show();
    EXPECT_EQ(bubble->findChildren<KPivraPluginLoadCloseButton*>().size(), 1);
    EXPECT_EQ(button->pos(), QPoint(3, 4));

    // The kept button must still be connected after the second show.
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bubble.isNull());
}

} // namespace
