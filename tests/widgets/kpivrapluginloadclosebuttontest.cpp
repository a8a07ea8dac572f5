/*
 * Checks that a small close button draws a different picture in each of its four states, first
 * with icon files supplied by the test and then with the built-in pictures at a DPI factor of 1.5.
 * States are forced through the hover attribute, setDown() and setEnabled(), and the rendered
 * pixels tell which picture was chosen.
 */
#include "widgets/kpivrapluginloadclosebutton.h"
#include "qlolite/klitestyle.h"
#include "widgettestsupport.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTemporaryDir>

using namespace widgettest;

namespace {

// The pictures are made once per process, so the test that supplies its own pictures comes first.
TEST(CloseButtonTest, ShowsThePictureOfItsState)
{
    control::resetTheme();
    QTemporaryDir dir;
    const QColor normal(0x80, 0x80, 0x80), hover(0x00, 0xa0, 0x00), pressed(0x00, 0x00, 0xd0),
        disabled(0xdd, 0xdd, 0xdd);
    control::setThemeIconFile(
        QStringLiteral("dialogbox_close_m_16"), writeSolidPng(dir.path(), QStringLiteral("normal"), normal, 16));
    control::setThemeIconFile(
        QStringLiteral("dialogbox_close_m_16_hover"), writeSolidPng(dir.path(), QStringLiteral("hover"), hover, 16));
    control::setThemeIconFile(
        QStringLiteral("dialogbox_close_m_16_click"), writeSolidPng(dir.path(), QStringLiteral("click"), pressed, 16));
    control::setThemeIconFile(QStringLiteral("dialogbox_close_m_16_disable"),
        writeSolidPng(dir.path(), QStringLiteral("disable"), disabled, 16));

    KPivraPluginLoadCloseButton button(nullptr);
    EXPECT_EQ(button.sizeHint(), QSize(16, 16));
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
    // The icon files are as large as the button, 16 pixels, so (8, 8) lies inside whichever
    // picture is drawn.
    const auto centre = [&] { return QColor(grabImage(&button).pixel(8, 8)); };
    EXPECT_EQ(centre(), normal);
    button.setAttribute(Qt::WA_UnderMouse, true);
    EXPECT_EQ(centre(), hover);
    // The hover attribute stays set from here on, so pressed and then disabled must each win over
    // it.
    button.setDown(true);
    EXPECT_EQ(centre(), pressed);
    button.setDown(false);
    button.setEnabled(false);
    EXPECT_EQ(centre(), disabled);
}

TEST(CloseButtonTest, BuiltInPicturesFollowTheDpiFactor)
{
    control::resetTheme();
    control::setDpiFactor(1.5);
    QWidget panel;
    // Four buttons of 16 * 1.5 = 24 pixels with a border of 4 round the row need 104 by 32.
    panel.setFixedSize(4 * 24 + 8, 32);
    QList<KPivraPluginLoadCloseButton*> buttons;
    for (int i = 0; i < 4; ++i) {
        auto* button = new KPivraPluginLoadCloseButton(&panel);
        button->move(4 + 24 * i, 4);
        buttons << button;
    }
    EXPECT_EQ(buttons.first()->size(), QSize(24, 24));
    // The first button is left alone and shows the normal state.
    buttons[1]->setAttribute(Qt::WA_UnderMouse, true);
    buttons[2]->setDown(true);
    buttons[3]->setEnabled(false);
    const QImage image = grabImage(&panel);
    saveArtifact(image, QStringLiteral("close-button-states-Dpi150"));
    // Each state has a picture of its own.
    QSet<QRgb> centres;
    // In a 24-pixel button the centre is (11, 11), so each sample is taken at (14, 14). The set
    // drops equal colours, so four entries mean four different pixels.
    for (KPivraPluginLoadCloseButton* button : buttons)
        centres.insert(image.pixel(button->geometry().center() + QPoint(3, 3)));
    EXPECT_EQ(centres.size(), 4);
}

} // namespace
