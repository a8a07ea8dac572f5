/*
 * Exercises a loading page: an animated picture with tips that turns, on an error or a time-out,
 * into an error picture with a retry button. The fixture resets the theme and the shared control
 * values, writes an error icon to a temporary directory and builds widgets through make(). Tests
 * then call showLoadingPage() and mostly move the page on with onLoadError() or by invoking slots
 * by name, so few depend on real time. DPI, theme and layout variants reuse the fixture with
 * parameters. The last test stands apart and compares virtual table offsets.
 */
#include "widgets/kpivraveskloadingwidget.h"
#include "control/plaxcontrol.h"
#include "qlolite/klitestyle.h"
#include "widgettestsupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpacerItem>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <cstdint>
#include <cstring>
#include <memory>
#include <tuple>

using namespace widgettest;

namespace {

// The theme section under which these tests set the widget's font and colours.
const QString group = QStringLiteral("KPivraVeskLoadingWidget");
const QString loadingText = QStringLiteral("Loading the page");
const QString waitText = QStringLiteral("Still loading, please wait");
const QString timeoutText = QStringLiteral("The page did not load");
const QString retryText = QStringLiteral("Try again");

// Cuts the fraction after scaling: 30 at a factor of 1.25 is 37.5 and gives 37.
int dpiInt(int value)
{
    return static_cast<int>(KLiteStyle::dpiScaled(value));
}

// Draws a red disc with a white exclamation mark and returns the path of the saved file. The
// picture is 64 pixels wide, unlike the 100 that the tests expect on the page at factor 1, so they
// also show that the icon is scaled.
QString writeErrorIcon(const QString& dir)
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0xe5, 0x4d, 0x42));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(4, 4, 56, 56));
    painter.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(32, 16, 32, 36);
    painter.drawPoint(32, 47);
    // Painting is ended before the image is saved, so that the file holds the finished drawing.
    painter.end();
    const QString path = dir + QStringLiteral("/error.png");
    image.save(path);
    return path;
}

class LoadingWidgetTest : public testing::Test {
protected:
    void SetUp() override
    {
        control::resetTheme();
        // Puts back the defaults, since values set by the shell-less test would otherwise last
        // into later ones.
        control::setPlaxValues(control::PlaxValues());
        QFont tips(QStringLiteral("Sans"));
        tips.setPixelSize(14);
        // The DPI test expects dpiInt(14) for the tips and so relies on this size. The theme test
        // puts a colour name under the same key.
        control::setThemeValue(group, QStringLiteral("fileNameText"), tips.toString());
        errorIcon = writeErrorIcon(dir.path());
    }

    // The widget has no parent, so the unique_ptr alone owns it. It is shown, but no page is
    // loaded yet: retryButton() finds nothing until showLoadingPage() has run. Mind the argument
    // order, since make() takes the seconds first while the constructor takes bottom and title
    // before them.
    std::unique_ptr<KPivraVeskLoadingWidget> make(
        int waitSeconds = 0, int timeoutSeconds = 0, bool bottom = false, bool title = false)
    {
        auto widget = std::make_unique<KPivraVeskLoadingWidget>(nullptr, loadingText, waitText, timeoutText, retryText,
            errorIcon, bottom, title, waitSeconds, timeoutSeconds);
        widget->resize(560, 760);
        widget->show();
        return widget;
    }

    static QPushButton* retryButton(QWidget* widget) { return widget->findChild<QPushButton*>(); }

    // Asking for the pixmap by value gives a null pixmap when the label has none, so callers can
    // test isNull() without a pointer check.
    static QPixmap shownPicture(KPivraVeskLoadingWidget* widget)
    {
        return widget->getLoadingLabel()->pixmap(Qt::ReturnByValue);
    }

    // Deletes the directory with the icon when the fixture goes, which is after the widgets made
    // in a test body.
    QTemporaryDir dir;
    QString errorIcon;
};

TEST_F(LoadingWidgetTest, TimeoutShowsErrorPictureTipsAndRetryUntilLoadingAgain)
{
    auto widget = make();
    QSignalSpy timeouts(widget.get(), &KPivraVeskLoadingWidget::signalTimeout);
    QSignalSpy reloads(widget.get(), &KPivraVeskLoadingWidget::signalReload);
    widget->showLoadingPage(false);
    EXPECT_EQ(widget->getLoadingTips()->text(), loadingText);
    EXPECT_EQ(widget->getLoadingAnim()->state(), QAbstractAnimation::Running);
    EXPECT_FALSE(retryButton(widget.get())->isVisible());

    // Reports a failed load. The widget goes to its time-out state through this call, without
    // waiting for a timer.
    emit widget->onLoadError();
    settle();
    EXPECT_EQ(timeouts.count(), 1);
    EXPECT_EQ(widget->getLoadingAnim()->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(widget->getLoadingTips()->text(), timeoutText);
    QPushButton* retry = retryButton(widget.get());
    ASSERT_TRUE(retry->isVisible());
    EXPECT_EQ(retry->text(), retryText);
    EXPECT_EQ(shownPicture(widget.get()).size(), QSize(100, 100));
    saveArtifact(grabImage(widget.get()), QStringLiteral("loading-timeout"));

    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_EQ(reloads.count(), 1);

    // The consumer answers the retry by loading again: the same page, the animation once more.
    widget->showLoadingPage(false);
    EXPECT_FALSE(retry->isVisible());
    EXPECT_EQ(widget->getLoadingTips()->text(), loadingText);
    EXPECT_EQ(widget->getLoadingAnim()->state(), QAbstractAnimation::Running);
    // If the second showLoadingPage() built the page anew, there would be two buttons or two
    // entries in the stack here.
    EXPECT_EQ(widget->findChildren<QPushButton*>().size(), 1);
    EXPECT_EQ(widget->findChild<QStackedLayout*>()->count(), 1);
}

TEST_F(LoadingWidgetTest, RetryFromTheTimeoutSignalKeepsItsNewTimeout)
{
    auto widget = make(0, 1);
    QSignalSpy timeouts(widget.get(), &KPivraVeskLoadingWidget::signalTimeout);
    // The spy is connected first, so it has counted the time-out when the retry runs.
    QObject::connect(widget.get(), &KPivraVeskLoadingWidget::signalTimeout, widget.get(), [&] {
        // Limits the retry to the first time-out; without the condition each time-out would start
        // another load.
        if (timeouts.count() == 1)
            widget->showLoadingPage(true);
    });
    widget->showLoadingPage(false);
    emit widget->onLoadError();
    ASSERT_EQ(timeouts.count(), 1);
    // The first time-out came from onLoadError(), so the second must come from the 1-second timer
    // started inside the signal's handler. If the widget stopped its timers after emitting
    // signalTimeout, it would stop that new one too and the count would stay at 1.
    EXPECT_TRUE(pivratest::waitFor([&] { return timeouts.count() == 2; }, 10000));
    EXPECT_EQ(widget->getLoadingTips()->text(), timeoutText);
}

TEST_F(LoadingWidgetTest, SecondsBeyondTheTimerRangeDoNotFireEarly)
{
    // 4294968 s is 4294968000 ms, which cut to 32 bits would be 704 ms.
    auto widget = make(4294968, 4294968);
    QSignalSpy timeouts(widget.get(), &KPivraVeskLoadingWidget::signalTimeout);
    widget->showLoadingPage(true);
    // The limit of 1500 is well past 704, so a value cut to 32 bits would have changed the tips by
    // then.
    EXPECT_FALSE(pivratest::waitFor([&] { return widget->getLoadingTips()->text() != loadingText; }, 1500));
    EXPECT_EQ(timeouts.count(), 0);
}

TEST_F(LoadingWidgetTest, WaitTipsFollowLoadingTipsAndTimeoutTipsFollowThem)
{
    auto widget = make(30, 60);
    widget->showLoadingPage(true);
    // The slots are invoked by name, and invokeMethod() returns false if the name is unknown,
    // hence the asserts. With 30 and 60 seconds the real timers do not interfere during the short
    // test.
    ASSERT_TRUE(QMetaObject::invokeMethod(widget.get(), "onWaitTimerout"));
    EXPECT_EQ(widget->getLoadingTips()->text(), waitText);
    EXPECT_EQ(widget->getLoadingAnim()->state(), QAbstractAnimation::Running);
    ASSERT_TRUE(QMetaObject::invokeMethod(widget.get(), "onTimeout"));
    EXPECT_EQ(widget->getLoadingTips()->text(), timeoutText);
}

TEST_F(LoadingWidgetTest, LoadingTipsSetByTheConsumerStayForLaterLoadingOnly)
{
    auto widget = make();
    const QString custom = QStringLiteral("Fetching your templates");
    widget->setLoadingTips(custom);
    EXPECT_EQ(widget->getLoadingTips()->text(), custom);
    widget->showLoadingPage(false);
    EXPECT_EQ(widget->getLoadingTips()->text(), custom);
    emit widget->onLoadError();
    EXPECT_EQ(widget->getLoadingTips()->text(), timeoutText);
    // The time-out text replaced the custom tips only on the label. Loading again must bring back
    // the custom ones and not the text given to the constructor.
    widget->showLoadingPage(false);
    EXPECT_EQ(widget->getLoadingTips()->text(), custom);
}

TEST_F(LoadingWidgetTest, ReloadButtonCanStayHiddenAtTimeout)
{
    auto widget = make();
    // Both setters run before the page and its button exist, so showLoadingPage() has to apply
    // what they stored.
    widget->setReloadButtonVisible(false);
    widget->setRetryButtonText(QStringLiteral("Reload"));
    widget->showLoadingPage(false);
    EXPECT_EQ(retryButton(widget.get())->text(), QStringLiteral("Reload"));
    emit widget->onLoadError();
    EXPECT_FALSE(retryButton(widget.get())->isVisible());
    EXPECT_EQ(widget->getLoadingTips()->text(), timeoutText);
}

TEST_F(LoadingWidgetTest, LoadErrorBeforeTheFirstShowStillReportsTheTimeout)
{
    auto widget = make();
    QSignalSpy timeouts(widget.get(), &KPivraVeskLoadingWidget::signalTimeout);
    // No page has been loaded, so there is no retry button to show. The signal, the tips and the
    // error picture must come all the same.
    emit widget->onLoadError();
    EXPECT_EQ(timeouts.count(), 1);
    EXPECT_EQ(widget->getLoadingTips()->text(), timeoutText);
    EXPECT_FALSE(shownPicture(widget.get()).isNull());
    EXPECT_EQ(retryButton(widget.get()), nullptr);
}

TEST_F(LoadingWidgetTest, ErrorIconThatDoesNotLoadShowsNoPicture)
{
    auto widget = make();
    // This file is never written. The label must then end up empty and not keep the last picture
    // of the animation.
    widget->setErrorIconPixmap(dir.filePath(QStringLiteral("missing.png")));
    widget->showLoadingPage(false);
    emit widget->onLoadError();
    EXPECT_TRUE(shownPicture(widget.get()).isNull());
}

TEST_F(LoadingWidgetTest, IndexOutsideTheFramesChangesNoPicture)
{
    auto widget = make();
    widget->showLoadingPage(false);
    // With the animation stopped, the picture changes only through the index set below.
    widget->stopLoading();
    widget->setProperty("index", 5);
    // Copies of one pixmap share a cache key, so equal keys show that the label still holds the
    // same frame, with no need to compare pixels.
    const qint64 frame5 = shownPicture(widget.get()).cacheKey();
    // The property keeps the number it was given, but the label stays on frame 5. Index 6
    // afterwards shows that a valid value still changes the picture.
    for (int index : { -1, 30, 1000 }) {
        widget->setProperty("index", index);
        EXPECT_EQ(widget->property("index").toInt(), index);
        EXPECT_EQ(shownPicture(widget.get()).cacheKey(), frame5) << index;
    }
    widget->setProperty("index", 6);
    EXPECT_NE(shownPicture(widget.get()).cacheKey(), frame5);
}

TEST_F(LoadingWidgetTest, RetryButtonStyleComesFromTheThemeAtTheDpiFactor)
{
    control::setDpiFactor(1.25);
    control::setThemeValue(group, QStringLiteral("btn-retry-background-hover"), QStringLiteral("#0A0B0C"));
    auto widget = make();
    widget->showLoadingPage(false);
    // The whole style text is compared, so a change in spacing or order fails too. At 1.25 the
    // radius 2 becomes 2.5 and the font size 14 becomes 17.5, both with their fractions kept. The
    // hover colour is set as #0A0B0C and expected in lower case, the form in which QColor::name()
    // writes it.
    EXPECT_EQ(retryButton(widget.get())->styleSheet(),
        QStringLiteral("QPushButton{ background-color:#5087e5; color:#ffffff; border-radius:2.5px; "
                       "font-size:17.5px}QPushButton:hover{ background-color:#0a0b0c; color:#ffffff; "
                       "border-radius:2.5px; font-size:17.5px}QPushButton:pressed{ background-color:#33649d; "
                       "color:#ffffff; border-radius:2.5px; font-size:17.5px}"));
}

TEST_F(LoadingWidgetTest, NativeWindowUnlessShellless)
{
    for (bool shellless : { false, true }) {
        control::PlaxValues values;
        values.shelllessModeSet = true;
        values.shelllessMode = shellless;
        // The values must be set before the widget is constructed, because its attributes are
        // checked straight after that, with no show() between.
        control::setPlaxValues(values);
        KPivraVeskLoadingWidget widget(
            nullptr, loadingText, waitText, timeoutText, retryText, errorIcon, false, false, 0, 0);
        EXPECT_EQ(widget.testAttribute(Qt::WA_NativeWindow), !shellless) << shellless;
        // Expected in both modes: the attribute keeps a native child window from making its
        // ancestors native as well.
        EXPECT_TRUE(widget.testAttribute(Qt::WA_DontCreateNativeAncestors));
    }
}

class LoadingWidgetDpiTest : public LoadingWidgetTest, public testing::WithParamInterface<double> { };

TEST_P(LoadingWidgetDpiTest, PartsScaleWithTheDpiFactor)
{
    control::setDpiFactor(GetParam());
    auto widget = make();
    widget->showLoadingPage(false);
    settle();
    const QString name = QString::fromStdString(dpiName(GetParam()));

    // At 1.25 the picture is 90 pixels wide, the button 100 by 37 (37.5 cut), the tips 17 (17.5
    // cut) and the spacer 193 (193.75 cut).
    EXPECT_EQ(shownPicture(widget.get()).size(), QSize(dpiInt(72), dpiInt(72)));
    EXPECT_GE(widget->getLoadingLabel()->height(), dpiInt(72));
    EXPECT_EQ(retryButton(widget.get())->size(), QSize(dpiInt(80), dpiInt(30)));
    EXPECT_EQ(widget->getLoadingTips()->font().pixelSize(), dpiInt(14));
    // The spacer exists only because make() leaves the title out by default; the assert guards the
    // call on the next line.
    ASSERT_NE(widget->getUpSpacerItem(), nullptr);
    EXPECT_EQ(widget->getUpSpacerItem()->sizeHint().height(), dpiInt(155));
    saveArtifact(grabImage(widget.get()), QStringLiteral("loading-%1-loading").arg(name));

    emit widget->onLoadError();
    settle();
    EXPECT_EQ(shownPicture(widget.get()).size(), QSize(dpiInt(100), dpiInt(100)));
    saveArtifact(grabImage(widget.get()), QStringLiteral("loading-%1-timeout").arg(name));
}

INSTANTIATE_TEST_SUITE_P(Dpi, LoadingWidgetDpiTest, testing::Values(1.0, 1.25, 1.5),
    [](const testing::TestParamInfo<double>& param) { return dpiName(param.param); });

class LoadingWidgetThemeTest : public LoadingWidgetTest, public testing::WithParamInterface<Theme> { };

TEST_P(LoadingWidgetThemeTest, BackgroundTipsAndRetryTakeTheThemeColours)
{
    const Theme theme = GetParam();
    applyTheme(theme);
    // The theme values are put in place before make(), so that the widget has them from its
    // construction on.
    control::setThemeValue(group, QStringLiteral("background"), theme.pageBackground.name());
    control::setThemeValue(group, QStringLiteral("fileNameText"), theme.tipsText.name());
    const QColor retryBackground = theme.dark ? QColor(0x3d, 0x6f, 0xd1) : QColor(0x50, 0x87, 0xe5);
    control::setThemeValue(group, QStringLiteral("btn-retry-background"), retryBackground.name());
    auto widget = make();
    widget->showLoadingPage(false);
    emit widget->onLoadError();
    settle();
    const QImage image = grabImage(widget.get());
    saveArtifact(image, QStringLiteral("loading-theme-%1").arg(QLatin1String(theme.name)));

    // A point near the corner, clear of the picture, the tips and the button, where the plain
    // background shows.
    EXPECT_EQ(QColor(image.pixel(4, 4)), theme.pageBackground);

    // The time-out text is drawn in the tips colour.
    QLabel* tips = widget->getLoadingTips();
    EXPECT_EQ(tips->palette().color(QPalette::WindowText), theme.tipsText);
    const QRect tipsRect(tips->mapTo(widget.get(), QPoint(0, 0)), tips->size());
    // Glyph edges are blended with the background, hence the tolerance of 40. More than 10
    // matching pixels prove that text was drawn without tying the test to the shapes of one font.
    int textPixels = 0;
    for (int y = tipsRect.top(); y <= tipsRect.bottom(); ++y)
        for (int x = tipsRect.left(); x <= tipsRect.right(); ++x)
            textPixels += near(QColor(image.pixel(x, y)), theme.tipsText, 40) ? 1 : 0;
    EXPECT_GT(textPixels, 10);

    QPushButton* retry = retryButton(widget.get());
    // 4 pixels in from the left edge at half height, which is past the rounded corners and left of
    // the centred text.
    const QPoint inButton = retry->mapTo(widget.get(), QPoint(4, retry->height() / 2));
    EXPECT_TRUE(near(QColor(image.pixel(inButton)), retryBackground))
        << QColor(image.pixel(inButton)).name().toStdString();
    // The retry text is drawn on the button in the theme's text colour (white by default).
    const QRect buttonRect(retry->mapTo(widget.get(), QPoint(0, 0)), retry->size());
    // Both retry backgrounds are blue and far from white, so pixels within 30 of white can only
    // come from the text.
    int buttonTextPixels = 0;
    for (int y = buttonRect.top(); y <= buttonRect.bottom(); ++y)
        for (int x = buttonRect.left(); x <= buttonRect.right(); ++x)
            buttonTextPixels += near(QColor(image.pixel(x, y)), Qt::white, 30) ? 1 : 0;
    EXPECT_GT(buttonTextPixels, 10);
}

INSTANTIATE_TEST_SUITE_P(LightAndDark, LoadingWidgetThemeTest, testing::Values(lightTheme, darkTheme),
    [](const testing::TestParamInfo<Theme>& param) { return std::string(param.param.name); });

class LoadingWidgetLayoutTest : public LoadingWidgetTest,
                                public testing::WithParamInterface<std::tuple<bool, bool>> { };

TEST_P(LoadingWidgetLayoutTest, ConsumerPartsSitAboveAndBelowThePage)
{
    // The tuple holds title first and bottom second, while make() takes them the other way round.
    const bool title = std::get<0>(GetParam());
    const bool bottom = std::get<1>(GetParam());
    auto widget = make(0, 0, bottom, title);
    widget->showLoadingPage(false);
    // Read before the consumer's parts are added. A title part may push the picture down, so the
    // title check further on maps the label again instead of using this value.
    const QPoint labelPos = widget->getLoadingLabel()->mapTo(widget.get(), QPoint(0, 0));

    EXPECT_EQ(widget->getTitleLayout() != nullptr, title);
    // The title layout and the upper spacer exclude each other: a page has one or the other above
    // the picture.
    EXPECT_EQ(widget->getUpSpacerItem() != nullptr, !title);
    EXPECT_EQ(widget->getBottomLayout() != nullptr, bottom);
    QLabel titlePart(QStringLiteral("Title"));
    QLabel bottomPart(QStringLiteral("Bottom"));
    if (title)
        widget->getTitleLayout()->addWidget(&titlePart);
    if (bottom)
        widget->getBottomLayout()->addWidget(&bottomPart);
    // Qt shows a widget added to a visible parent's layout through a queued call, so events must
    // run before isVisible() and the geometry can be checked.
    settle();
    if (title) {
        EXPECT_TRUE(titlePart.isVisible());
        EXPECT_EQ(titlePart.parentWidget(), widget.get());
        EXPECT_LT(titlePart.geometry().bottom(), widget->getLoadingLabel()->mapTo(widget.get(), QPoint(0, 0)).y());
    }
    if (bottom) {
        EXPECT_TRUE(bottomPart.isVisible());
        EXPECT_GT(bottomPart.geometry().top(), labelPos.y());
    }
    saveArtifact(grabImage(widget.get()), QStringLiteral("loading-layout-title%1-bottom%2").arg(title).arg(bottom));
    // The parts go before the widget that holds them.
    titlePart.setParent(nullptr);
    bottomPart.setParent(nullptr);
}

INSTANTIATE_TEST_SUITE_P(TitleAndBottom, LoadingWidgetLayoutTest, testing::Combine(testing::Bool(), testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<bool, bool>>& param) {
        // Gives names such as TitleNoBottom. GoogleTest needs them unique and made of letters,
        // digits or underscores.
        return std::string(std::get<0>(param.param) ? "Title" : "NoTitle")
            + (std::get<1>(param.param) ? "Bottom" : "NoBottom");
    });

// Overrides every virtual the widget adds, so that their table slots can be read.
class SlotOrderProbe : public KPivraVeskLoadingWidget {
public:
    using KPivraVeskLoadingWidget::KPivraVeskLoadingWidget;
    // An override takes over the slot of the function it replaces, so the offsets read here are
    // those of the base class. The overrides are public, so their addresses can be taken whatever
    // access the base gives.
    void showLoadingPage(bool) override { }
    void setIndex(int) override { }
    QFont getTipsFont() override { return QFont(); }
    QPalette getTipsColor() override { return QPalette(); }
    void onWaitTimerout() override { }
    void onTimeout() override { }
};

// The byte offset of a virtual's slot: under the Itanium ABI on x86 a pointer to a virtual member
// holds 1 + that offset.
template <typename Member> std::ptrdiff_t slotOffset(Member member)
{
    // Mirrors the two words of a member pointer under that ABI: ptr holds a function address or
    // the marked offset, and adj the correction to the object pointer.
    struct {
        std::uintptr_t ptr;
        std::ptrdiff_t adj;
    } raw;
    static_assert(sizeof(raw) == sizeof(member), "unexpected member pointer layout");
    // Copying the bytes reads the representation without a cast between unrelated types, which the
    // language does not allow here.
    std::memcpy(&raw, &member, sizeof(raw));
    // The lowest bit marks a virtual: a ptr of 17 means offset 16, the third slot where pointers
    // take 8 bytes. For a function that is not virtual the result is -1, which the test rejects.
    return (raw.ptr & 1) ? std::ptrdiff_t(raw.ptr - 1) : -1;
}

TEST(LoadingWidgetTableTest, VirtualsFollowOneAnotherInTheirPublishedOrder)
{
#if defined(__x86_64__) || defined(__i386__)
    // Plug-ins that derive from the widget are built against this order.
    const std::ptrdiff_t offsets[]
        = { slotOffset(&SlotOrderProbe::showLoadingPage), slotOffset(&SlotOrderProbe::setIndex),
              slotOffset(&SlotOrderProbe::getTipsFont), slotOffset(&SlotOrderProbe::getTipsColor),
              slotOffset(&SlotOrderProbe::onWaitTimerout), slotOffset(&SlotOrderProbe::onTimeout) };
    for (std::size_t i = 0; i < std::size(offsets); ++i) {
        ASSERT_GE(offsets[i], 0) << i;
        if (i > 0) {
            // Each slot must lie exactly one pointer after the one before. Swapping two of these
            // virtuals or declaring another between them breaks this, and with it plug-ins already
            // built.
            EXPECT_EQ(offsets[i], offsets[i - 1] + std::ptrdiff_t(sizeof(void*))) << i;
        }
    }
#else
    // On ARM, for example, the virtual mark is kept in adj and not in ptr, so slotOffset() would
    // misread the pointer.
    GTEST_SKIP() << "member pointer layout of this ABI not read here";
#endif
}

} // namespace
