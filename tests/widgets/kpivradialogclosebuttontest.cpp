/*
 * Renders the dialog close button off screen and compares its size, state icons and background
 * alpha with what the theme and the DPI factor call for. Both tests begin and end with
 * control::resetTheme(), because the factor and the icon files are set through shared control
 * functions and not on the button. Button states are forced through the hover attribute and
 * setDown(), so no mouse events are needed.
 */
#include "widgets/kpivradialogclosebutton.h"
#include "qlolite/klitestyle.h"
#include "widgettestsupport.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTemporaryDir>

using namespace widgettest;

namespace {

TEST(DialogCloseButtonTest, IsAFixedScaledSquareThatTakesNoFocus)
{
    for (const double factor : { 1.0, 1.25, 1.5 }) {
        control::resetTheme();
        control::setDpiFactor(factor);
        KPivraDialogCloseButton button(nullptr);
        // The three factors give whole sides of 16, 20 and 24, so the cast loses nothing here.
        const int side = int(16 * factor);
        EXPECT_EQ(button.sizeHint(), QSize(side, side)) << factor;
        EXPECT_EQ(button.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        EXPECT_EQ(button.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
        EXPECT_TRUE(button.hasMouseTracking());
        EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    }
    control::resetTheme();
}

// Renders the button onto a transparent picture, as a layered window would show it.
QImage render(QWidget& button)
{
    QImage image(button.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground keeps Qt from filling the window background first,
    // so the alpha in the image comes from what the button itself paints.
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(DialogCloseButtonTest, ShowsTheThemeIconOfItsStateOverANearlyClearSquare)
{
    control::resetTheme();
    QTemporaryDir dir;
    const QColor normal(0x80, 0x80, 0x80), hover(0x00, 0xa0, 0x00), pressed(0x00, 0x00, 0xd0);
    // Half the button's size: the corners show what the button paints under the icon.
    control::setThemeIconFile(
        QStringLiteral("dialogbox_close_m_16"), writeSolidPng(dir.path(), QStringLiteral("normal"), normal, 8));
    control::setThemeIconFile(
        QStringLiteral("dialogbox_close_m_16_hover"), writeSolidPng(dir.path(), QStringLiteral("hover"), hover, 8));
    control::setThemeIconFile(
        QStringLiteral("dialogbox_close_m_16_click"), writeSolidPng(dir.path(), QStringLiteral("click"), pressed, 8));

    KPivraDialogCloseButton button(nullptr);
    button.resize(button.sizeHint());
    const auto centre = [&] { return QColor::fromRgba(render(button).pixel(8, 8)); };
    EXPECT_EQ(centre(), normal);
    const QImage plain = render(button);
    // A centred 8-pixel icon covers pixels 4 to 11 of 16, so (3, 3) is the nearest diagonal pixel
    // outside it. Alpha 1 instead of 0 matters in a layered window on Windows, where fully clear
    // pixels let mouse clicks through.
    EXPECT_EQ(qAlpha(plain.pixel(0, 0)), 1);
    EXPECT_EQ(qAlpha(plain.pixel(15, 15)), 1);
    EXPECT_EQ(qAlpha(plain.pixel(3, 3)), 1);
    button.setAttribute(Qt::WA_UnderMouse, true);
    EXPECT_EQ(centre(), hover);
    // The hover attribute is still set, so this also shows that pressed wins over hover.
    button.setDown(true);
    EXPECT_EQ(centre(), pressed);
    button.setDown(false);
    button.setAttribute(Qt::WA_UnderMouse, false);
    EXPECT_EQ(centre(), normal);
    control::resetTheme();
}

} // namespace
