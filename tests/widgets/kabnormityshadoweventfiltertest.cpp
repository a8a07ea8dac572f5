#include "widgets/kabnormityshadoweventfilter.h"
#include "qlolite/klitestyle.h"
#include "widgettestsupport.h"

#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QPainter>
#include <QVariant>

#include <algorithm>
#include <tuple>

using namespace widgettest;

namespace {

const QColor markerColour(0x00, 0xc0, 0x40);

// A translucent widget that paints a small marker of its own, as a bubble paints its content.
class ShapeWidget : public QWidget {
public:
    ShapeWidget(const QSize& size, const QPoint& marker)
        : m_marker(marker)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        resize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(m_marker, QSize(3, 3)), markerColour);
    }

private:
    QPoint m_marker;
};

int dpiInt(int value)
{
    return static_cast<int>(KLiteStyle::dpiScaled(value));
}

// A body pixel in the tests that paint the body pure red: the shadow below it is black.
bool isBody(QRgb pixel)
{
    return qAlpha(pixel) > 40 && qRed(pixel) > 128;
}

struct Arrow {
    int tipX = -1;
    int tipY = -1;
};

Arrow findTopArrow(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        int sum = 0;
        int count = 0;
        for (int x = 0; x < image.width(); ++x) {
            if (isBody(image.pixel(x, y))) {
                sum += x;
                ++count;
            }
        }
        if (count)
            return { qRound(double(sum) / count), y };
    }
    return {};
}

Arrow findLeftArrow(const QImage& image)
{
    for (int x = 0; x < image.width(); ++x) {
        int sum = 0;
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            if (isBody(image.pixel(x, y))) {
                sum += y;
                ++count;
            }
        }
        if (count)
            return { x, qRound(double(sum) / count) };
    }
    return {};
}

const int radius = 4;
const int missing = -1;

class ArrowPlacementTest : public testing::TestWithParam<std::tuple<double, int>> {
protected:
    void SetUp() override
    {
        control::resetTheme();
        control::setDpiFactor(std::get<0>(GetParam()));
        control::setThemeValue(
            QStringLiteral("CommonPalette"), QStringLiteral("dlg-background-01"), QStringLiteral("#ff0000"));
        layer = dpiInt(12);
        arrowHeight = dpiInt(6);
    }

    QImage paint(KShadowArrowType type, const QSize& size, const QString& name)
    {
        ShapeWidget widget(size, QPoint(-10, -10));
        const int arrowLeft = std::get<1>(GetParam());
        if (arrowLeft != missing)
            widget.setProperty("ArrowLeft", arrowLeft);
        auto* filter = new KAbnormityShadowEventFilter(&widget, type, layer, radius, 0, false);
        widget.installEventFilter(filter);
        const QImage image = grabImage(&widget);
        saveArtifact(image,
            QStringLiteral("shadow-%1-%2-arrow%3")
                .arg(name, QString::fromStdString(dpiName(std::get<0>(GetParam()))))
                .arg(arrowLeft));
        return image;
    }

    // Where the arrow's middle must sit along an edge of the given length: the property less the
    // layer, kept at least radius away from both corners.
    int expectedPosition(int edgeLength) const
    {
        const int arrowLeft = std::get<1>(GetParam());
        const int wanted = (arrowLeft == missing ? 0 : arrowLeft) - layer;
        return std::min(std::max(wanted, radius), edgeLength - 1 - radius);
    }

    int layer = 0;
    int arrowHeight = 0;
};

TEST_P(ArrowPlacementTest, TopArrowPointsUpFromInsideTheTopEdge)
{
    const QSize size(220, 110);
    const QImage image = paint(KShadowArrowTop, size, QStringLiteral("top"));
    const QRect body = QRect(QPoint(0, 0), size).adjusted(layer, layer - arrowHeight, -layer, -layer);

    const Arrow arrow = findTopArrow(image);
    const int expectedTip = body.left() + expectedPosition(body.width());
    EXPECT_NEAR(arrow.tipX, expectedTip, 1);
    EXPECT_GE(arrow.tipX, body.left() + radius - 1);
    EXPECT_LE(arrow.tipX, body.right() - radius + 1);
    EXPECT_LE(arrow.tipY, body.top() + 1);
    // The arrow is one piece with the body.
    for (int y = arrow.tipY + 1; y < body.top() + arrowHeight + 3; ++y)
        EXPECT_TRUE(isBody(image.pixel(arrow.tipX, y))) << "gap at y " << y;
}

TEST_P(ArrowPlacementTest, LeftArrowPointsLeftAndTouchesTheBody)
{
    const QSize size(110, 220);
    const QImage image = paint(KShadowArrowLeft, size, QStringLiteral("left"));
    const QRect body = QRect(QPoint(0, 0), size).adjusted(layer, layer, -layer, -layer);

    const Arrow arrow = findLeftArrow(image);
    const int middle = body.top() + expectedPosition(body.height());
    EXPECT_NEAR(arrow.tipY, middle, 1);
    EXPECT_NEAR(arrow.tipX, body.left() - arrowHeight, 1);
    for (int x = arrow.tipX + 1; x < body.left() + 3; ++x)
        EXPECT_TRUE(isBody(image.pixel(x, middle))) << "gap at x " << x;
}

INSTANTIATE_TEST_SUITE_P(DpiAndArrowLeft, ArrowPlacementTest,
    testing::Combine(testing::Values(1.0, 1.25, 1.5), testing::Values(missing, 100, 1000)),
    [](const testing::TestParamInfo<std::tuple<double, int>>& param) {
        const int arrowLeft = std::get<1>(param.param);
        return dpiName(std::get<0>(param.param)) + "_ArrowLeft"
            + (arrowLeft == missing ? std::string("Missing") : std::to_string(arrowLeft));
    });

class ShadowThemeTest : public testing::TestWithParam<std::tuple<Theme, KShadowArrowType>> {
protected:
    void SetUp() override
    {
        control::resetTheme();
        applyTheme(std::get<0>(GetParam()));
    }
};

TEST_P(ShadowThemeTest, BodyTakesTheThemeColourAndTheShadowFadesOutward)
{
    const Theme theme = std::get<0>(GetParam());
    const KShadowArrowType type = std::get<1>(GetParam());
    const int layer = 12;
    const QSize size(240, 160);
    const QPoint marker(120, 100);
    ShapeWidget widget(size, marker);
    widget.setProperty("ArrowLeft", 40);
    widget.installEventFilter(new KAbnormityShadowEventFilter(&widget, type, layer, radius, 0, false));
    const QImage image = grabImage(&widget);
    saveArtifact(image, QStringLiteral("shadow-theme-%1-type%2").arg(QLatin1String(theme.name)).arg(int(type)));

    // The filter leaves the widget's own painting on top.
    EXPECT_EQ(QColor(image.pixel(marker + QPoint(1, 1))), markerColour);
    EXPECT_EQ(QColor(image.pixel(60, 100)), theme.dialogBackground);

    // Outward from the right edge the shadow gets lighter and ends transparent at the border.
    const int y = 100;
    const int right = size.width() - 1 - layer;
    int previous = 255;
    for (int x = right + 2; x < size.width(); ++x) {
        const int alpha = qAlpha(image.pixel(x, y));
        EXPECT_LE(alpha, previous) << "x " << x;
        previous = alpha;
    }
    EXPECT_GT(qAlpha(image.pixel(right + 2, y)), 5);
    EXPECT_LE(qAlpha(image.pixel(size.width() - 1, y)), 2);

    // Only a dark skin with the left arrow outlines the body in white.
    const QColor outline(image.pixel(layer - 1, 120));
    if (theme.dark && type == KShadowArrowLeft)
        EXPECT_GT(outline.red(), 120);
    else
        EXPECT_LT(outline.red(), 40);
}

INSTANTIATE_TEST_SUITE_P(LightAndDark, ShadowThemeTest,
    testing::Combine(testing::Values(lightTheme, darkTheme), testing::Values(KShadowArrowTop, KShadowArrowLeft)),
    [](const testing::TestParamInfo<std::tuple<Theme, KShadowArrowType>>& param) {
        return std::string(std::get<0>(param.param).name)
            + (std::get<1>(param.param) == KShadowArrowTop ? "Top" : "Left");
    });

TEST(ShadowFilterTest, LeavesEventsOfOtherObjectsAlone)
{
    QWidget owner;
    auto* filter = new KAbnormityShadowEventFilter(&owner, KShadowArrowTop, 12, radius, 0, true);
    QObject plain;
    QPaintEvent paint(QRect(0, 0, 10, 10));
    EXPECT_FALSE(filter->eventFilter(&plain, &paint));
    QEvent other(QEvent::Resize);
    EXPECT_FALSE(filter->eventFilter(&owner, &other));
    EXPECT_EQ(filter->calcMargins(), QMargins(12, 12, 12, 12));
}

} // namespace
