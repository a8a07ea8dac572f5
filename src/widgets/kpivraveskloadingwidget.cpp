/*
 * Shows a loading page whose phases are driven by two single-shot timers: the wait timer changes
 * the tips text, and the time-out timer or onLoadError() leads to onTimeout(), which ends the
 * animation and shows the error picture. The animation writes the index property, and setIndex()
 * turns each value into a sprite frame on the label. The page, the frames and the error picture
 * are made when first needed. showLoadingPage() builds the page and can be called again to start a
 * new round.
 */
#include "widgets/kpivraveskloadingwidget.h"

#include "plax/plaxproduct.h"
#include "qlolite/kdrawhelper.h"
#include "qlolite/klitestyle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedLayout>
#include <QStyleOption>
#include <QVBoxLayout>

#include <limits>

namespace {

// The number of equal frames that lie side by side in the sprite.
const int frameCount = 30;

int dpiInt(int value)
{
    return static_cast<int>(KLiteStyle::dpiScaled(value));
}

QString colourText(const QColor& colour)
{
    // Two hexadecimal digits per channel, padded with 0, so (92, 155, 228) gives "#5c9be4". Alpha
    // is dropped.
    return QStringLiteral("#%1%2%3")
        .arg(colour.red(), 2, 16, QLatin1Char('0'))
        .arg(colour.green(), 2, 16, QLatin1Char('0'))
        .arg(colour.blue(), 2, 16, QLatin1Char('0'));
}

// Seconds from a caller can be anything; a timer takes at most INT_MAX milliseconds.
int timerMilliseconds(int seconds)
{
    // Widened before the multiplication: 2147484 seconds are 2147484000 ms, already above the
    // INT_MAX of 2147483647.
    const qint64 ms = qint64(seconds) * 1000;
    return ms > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(ms);
}

} // namespace

KPivraVeskLoadingWidget::KPivraVeskLoadingWidget(QWidget* parent, const QString& loadingTips, const QString& waitTips,
    const QString& timeoutTips, const QString& retryText, QString errorIconPath, bool withBottomLayout,
    bool withTitleLayout, int waitSeconds, int timeoutSeconds)
    : QWidget(parent)
    , m_withBottomLayout(withBottomLayout)
    , m_withTitleLayout(withTitleLayout)
    , m_timeoutSeconds(timeoutSeconds)
    , m_waitSeconds(waitSeconds)
    , m_retryText(retryText)
    , m_errorIconPath(std::move(errorIconPath))
    , m_loadingTips(loadingTips)
    , m_waitTips(waitTips)
    , m_timeoutTips(timeoutTips)
{
    m_waitTimer.setSingleShot(true);
    m_timeoutTimer.setSingleShot(true);

    // Set before the native window is asked for, because Qt otherwise makes the ancestors native
    // as well.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    if (!plax::product::isVeskShelllessMode(false))
        setAttribute(Qt::WA_NativeWindow);

    setupUI();

    connect(&m_waitTimer, &QTimer::timeout, this, &KPivraVeskLoadingWidget::onWaitTimerout);
    connect(&m_timeoutTimer, &QTimer::timeout, this, &KPivraVeskLoadingWidget::onTimeout);
    // A load error takes the same path as a time-out, so signalTimeout() follows it too.
    connect(this, &KPivraVeskLoadingWidget::onLoadError, this, &KPivraVeskLoadingWidget::onTimeout);
}

KPivraVeskLoadingWidget::~KPivraVeskLoadingWidget()
{
    // The animation writes this object's property; end it while the object is still whole.
    m_animation->stop();
    delete m_animation;
}

QString KPivraVeskLoadingWidget::themeGroup() const
{
    // metaObject() is virtual, so a derived class with its own Q_OBJECT gets its own theme group.
    // While this constructor runs, the name would still be this class's.
    return QString::fromLatin1(metaObject()->className());
}

void KPivraVeskLoadingWidget::setupUI()
{
    auto* outer = new QVBoxLayout(this);
    // The title and bottom layouts are made without a parent: a layout made on a widget that has
    // one already is refused by the outer layout.
    if (m_withTitleLayout) {
        m_titleLayout = new QVBoxLayout;
        outer->addLayout(m_titleLayout);
    } else {
        outer->addSpacing(dpiInt(155));
        // addSpacing() returns nothing, so the spacer is fetched back as the item added last. The
        // layout owns it.
        m_upSpacerItem = outer->itemAt(outer->count() - 1)->spacerItem();
    }
    outer->addStretch();
    m_stackedLayout = new QStackedLayout;
    outer->addLayout(m_stackedLayout);
    outer->addStretch();
    if (m_withBottomLayout) {
        m_bottomLayout = new QVBoxLayout;
        outer->addLayout(m_bottomLayout);
    } else {
        outer->addSpacing(dpiInt(155));
    }

    // The animation finds the property by name, so this text must match the Q_PROPERTY
    // declaration.
    m_animation = new QPropertyAnimation(this, QByteArrayLiteral("index"));
    m_animation->setDuration(1000);
    // With -1 the loop goes on until the animation is stopped. The values run from 0 to 29, which
    // are the indexes of the 30 frames.
    m_animation->setLoopCount(-1);
    m_animation->setStartValue(0);
    m_animation->setEndValue(frameCount - 1);
}

void KPivraVeskLoadingWidget::initLoadingWidget()
{
    // The page is built once and reused. Building it after construction lets getTipsColor() and
    // getTipsFont() reach derived overrides.
    if (m_loadingPage)
        return;
    m_loadingPage = new QWidget(this);
    auto* pageLayout = new QVBoxLayout(m_loadingPage);
    pageLayout->addStretch();
    pageLayout->setSpacing(0);

    m_loadingLabel.setAlignment(Qt::AlignCenter);

    auto* tipsRow = new QWidget(this);
    auto* tipsLayout = new QHBoxLayout(tipsRow);
    tipsLayout->setContentsMargins(KLiteStyle::dpiScaledMargins(0));
    tipsLayout->setSpacing(dpiInt(7));
    tipsLayout->addStretch();
    // The layout gives this member label a new parent, as happens with m_loadingLabel below.
    // Members are destroyed before the QWidget base deletes its children, and a destroyed label
    // leaves its parent, so neither is deleted twice.
    tipsLayout->addWidget(&m_tipsLabel);
    tipsLayout->addStretch();
    m_tipsLabel.setPalette(getTipsColor());
    m_tipsLabel.setFont(getTipsFont());
    m_tipsLabel.setWordWrap(false);
    m_tipsLabel.setAlignment(Qt::AlignCenter);

    m_retryButton = new QPushButton(this);
    initButtonColorArgs();
    connect(m_retryButton, &QPushButton::clicked, this, &KPivraVeskLoadingWidget::signalReload);
    m_retryButton->setFixedSize(dpiInt(80), dpiInt(30));
    // Must follow initButtonColorArgs(), which sets a text of its own.
    m_retryButton->setText(m_retryText);
    m_retryButton->hide();

    pageLayout->addWidget(&m_loadingLabel, 0, Qt::AlignCenter);
    pageLayout->addSpacing(dpiInt(16));
    pageLayout->addWidget(tipsRow, 0, Qt::AlignCenter);
    pageLayout->addSpacing(dpiInt(20));
    pageLayout->addWidget(m_retryButton, 0, Qt::AlignCenter);
    pageLayout->addStretch();
    m_stackedLayout->addWidget(m_loadingPage);
}

void KPivraVeskLoadingWidget::initButtonColorArgs()
{
    const QString group = themeGroup();
    const QColor background
        = KDrawHelper::getColorFromTheme(group, QStringLiteral("btn-retry-background"), QColor(0x50, 0x87, 0xe5), true);
    const QColor hover = KDrawHelper::getColorFromTheme(
        group, QStringLiteral("btn-retry-background-hover"), QColor(0x5c, 0x9b, 0xe4), true);
    const QColor down = KDrawHelper::getColorFromTheme(
        group, QStringLiteral("btn-retry-background-down"), QColor(0x33, 0x64, 0x9d), true);
    const QColor text
        = KDrawHelper::getColorFromTheme(group, QStringLiteral("btn-retry-text"), QColor(0xff, 0xff, 0xff), true);
    m_retryButton->setText(tr("Retry"));
    // Places with the same number receive the same value: %1 is the radius, %2 the font size, %3
    // to %5 the normal, hover and pressed backgrounds, and %6 the text colour of all three states.
    const QString sheet
        = QStringLiteral("QPushButton{ background-color:%3; color:%6; border-radius:%1px; font-size:%2px}"
                         "QPushButton:hover{ background-color:%4; color:%6; border-radius:%1px; font-size:%2px}"
                         "QPushButton:pressed{ background-color:%5; color:%6; border-radius:%1px; font-size:%2px}");
    m_retryButton->setStyleSheet(
        sheet.arg(QString::number(KLiteStyle::dpiScaled(2), 'g', 6), QString::number(KLiteStyle::dpiScaled(14), 'g', 6),
            colourText(background), colourText(hover), colourText(down), colourText(text)));
}

void KPivraVeskLoadingWidget::initLoadingImageList()
{
    const QIcon icon
        = KDrawHelper::bindIconStyleColor(KDrawHelper::loadIcon(QStringLiteral("open_directly")), themeGroup());
    const QPixmap sprite = icon.pixmap(KLiteStyle::dpiScaledSize(2160, 72));
    // Taken from the real width, since an icon can return a smaller pixmap than asked for. At a
    // scale of 1 a full sprite gives 2160 / 30 = 72.
    const int frameWidth = sprite.width() / frameCount;
    // Without a usable sprite the frame list stays empty, and the next startLoadingAnim() tries to
    // load it again.
    if (frameWidth <= 0)
        return;
    for (int k = 0; k < frameCount; ++k)
        m_frames.append(sprite.copy(k * frameWidth, 0, frameWidth, sprite.height()));
}

void KPivraVeskLoadingWidget::startLoadingAnim()
{
    if (m_frames.isEmpty())
        initLoadingImageList();
    if (m_animation->state() != QAbstractAnimation::Running)
        m_animation->start();
}

void KPivraVeskLoadingWidget::stopLoadingAnim()
{
    if (m_animation->state() != QAbstractAnimation::Stopped)
        m_animation->stop();
}

void KPivraVeskLoadingWidget::showLoadingPage(bool startTimers)
{
    // Comes first, because it creates the retry button used below.
    initLoadingWidget();
    m_tipsLabel.setText(m_loadingTips);
    m_loadingLabel.show();
    m_retryButton->hide();

    // The frames written from here on also replace an error picture that an earlier time-out left
    // on the label.
    startLoadingAnim();

    if (startTimers) {
        // Starting a running QTimer restarts it, so a repeated call counts the delays anew.
        if (m_timeoutSeconds > 0)
            m_timeoutTimer.start(timerMilliseconds(m_timeoutSeconds));
        if (m_waitSeconds > 0)
            m_waitTimer.start(timerMilliseconds(m_waitSeconds));
    }
}

void KPivraVeskLoadingWidget::stopLoading()
{
    m_timeoutTimer.stop();
    m_waitTimer.stop();
    stopLoadingAnim();
}

void KPivraVeskLoadingWidget::setIndex(int index)
{
    m_index = index;
    // The animation runs even when no frames could be cut, so the index may have no picture; the
    // label then keeps what it shows.
    if (index >= 0 && index < m_frames.size())
        m_loadingLabel.setPixmap(m_frames.at(index));
}

int KPivraVeskLoadingWidget::getIndex() const
{
    return m_index;
}

QFont KPivraVeskLoadingWidget::getTipsFont()
{
    QFont font
        = KDrawHelper::getFontFromTheme(themeGroup(), QStringLiteral("fileNameText"), QFont(), false, false, false);
    // A font sized in points has no pixel size to scale.
    if (font.pixelSize() > 0)
        font.setPixelSize(dpiInt(font.pixelSize()));
    return font;
}

QPalette KPivraVeskLoadingWidget::getTipsColor()
{
    QPalette palette = m_tipsLabel.palette();
    // The fallback is an invalid colour, and an invalid result leaves the label's own text colour
    // in place.
    const QColor colour = KDrawHelper::getColorFromTheme(themeGroup(), QStringLiteral("fileNameText"), QColor(), true);
    if (colour.isValid())
        palette.setColor(QPalette::WindowText, colour);
    return palette;
}

void KPivraVeskLoadingWidget::onWaitTimerout()
{
    m_tipsLabel.setText(m_waitTips);
    // A single-shot timer is already inactive when it fires, so this matters only for a call made
    // while it still runs.
    if (m_waitTimer.isActive())
        m_waitTimer.stop();
}

void KPivraVeskLoadingWidget::onTimeout()
{
    // Stopped first, or the next frame would overwrite the error picture.
    stopLoadingAnim();
    // Loaded once and then kept; after a failed load the next time-out tries again. The ratio is
    // preserved, so at a scale of 1 a 200 by 100 picture becomes 100 by 50.
    if (m_errorPixmap.isNull()) {
        const QPixmap loaded(m_errorIconPath);
        if (!loaded.isNull())
            m_errorPixmap = loaded.scaled(dpiInt(100), dpiInt(100), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    m_loadingLabel.setPixmap(m_errorPixmap);
    m_tipsLabel.setText(m_timeoutTips);
    // onLoadError() may be emitted before showLoadingPage() has made the button.
    if (m_retryButton)
        m_retryButton->setVisible(m_reloadButtonVisible);

    // The timers stop before the signal, so that a receiver that shows the loading page again
    // keeps the timers it starts.
    m_timeoutTimer.stop();
    m_waitTimer.stop();
    emit signalTimeout();
}

void KPivraVeskLoadingWidget::setErrorIconPixmap(const QString& path)
{
    m_errorIconPath = path;
}

void KPivraVeskLoadingWidget::setLoadingIcon(QPixmap pixmap)
{
    // While the animation runs with frames, its next frame replaces this picture.
    m_loadingLabel.setPixmap(pixmap);
}

void KPivraVeskLoadingWidget::setLoadingTips(const QString& text)
{
    m_tipsLabel.setText(text);
    m_loadingTips = text;
}

void KPivraVeskLoadingWidget::setReloadButtonVisible(bool visible)
{
    m_reloadButtonVisible = visible;
}

void KPivraVeskLoadingWidget::setRetryButtonText(const QString& text)
{
    m_retryText = text;
    // Before the page exists the text is only kept, and initLoadingWidget() applies it.
    if (m_retryButton)
        m_retryButton->setText(text);
}

// Null when the widget was constructed without a bottom layout.
QVBoxLayout* KPivraVeskLoadingWidget::getBottomLayout() const
{
    return m_bottomLayout;
}

// Null when the widget was constructed without a title layout.
QVBoxLayout* KPivraVeskLoadingWidget::getTitleLayout() const
{
    return m_titleLayout;
}

// Null when a title layout takes the place of the upper spacing.
QSpacerItem* KPivraVeskLoadingWidget::getUpSpacerItem() const
{
    return m_upSpacerItem;
}

QPropertyAnimation* KPivraVeskLoadingWidget::getLoadingAnim() const
{
    return m_animation;
}

QLabel* KPivraVeskLoadingWidget::getLoadingLabel()
{
    return &m_loadingLabel;
}

QLabel* KPivraVeskLoadingWidget::getLoadingTips()
{
    return &m_tipsLabel;
}

void KPivraVeskLoadingWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    // Gives the theme drawing this widget's current state, palette and rectangle.
    option.initFrom(this);
    KDrawHelper::drawBackGround(&painter, rect(), themeGroup(), &option);
}
