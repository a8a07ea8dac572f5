/*
 * Paints a fixed-size button from four state pictures that all such buttons in the process share.
 * Each paint picks a picture from the enabled, pressed and mouse state, and the enter and leave
 * events ask for the repaint that makes the hover change visible.
 */
#include "widgets/kpivrapluginloadclosebutton.h"

#include "base/kprocessstate.h"
#include "qlolite/kdrawhelper.h"
#include "qlolite/klitestyle.h"

#include <QPainter>
#include <QPixmap>
#include <QVector>

namespace {

// The values index the list built by makePictures(), so both must keep the same order.
enum Picture { NormalPicture = 0, HoverPicture = 1, PressedPicture = 2, DisabledPicture = 3 };

QVector<QPixmap> makePictures(const QSize& size)
{
    const char* const names[] = { "dialogbox_close_m_16", "dialogbox_close_m_16_hover", "dialogbox_close_m_16_click",
        "dialogbox_close_m_16_disable" };
    QVector<QPixmap> list;
    for (const char* name : names)
        list.append(KDrawHelper::loadIcon(QString::fromLatin1(name)).pixmap(size, QIcon::Normal, QIcon::Off));
    return list;
}

// Made once per process, at the size of the first button that paints. GUI thread only.
const QVector<QPixmap>& pictures(const QSize& size)
{
    static QVector<QPixmap> made;
    // The static initialiser registers the function once, at the first call. After that function
    // has emptied the list, the next call loads the pictures again.
    [[maybe_unused]] static const bool resetRegistered = (KProcessState::registerReset([] { made.clear(); }), true);
    if (made.isEmpty())
        made = makePictures(size);
    return made;
}

} // namespace

KPivraPluginLoadCloseButton::KPivraPluginLoadCloseButton(QWidget* parent)
    : QAbstractButton(parent)
{
    // Virtual calls in a constructor do not reach derived overrides; the qualified name makes that
    // plain.
    setFixedSize(KPivraPluginLoadCloseButton::sizeHint());
    setFocusPolicy(Qt::NoFocus);
}

QSize KPivraPluginLoadCloseButton::sizeHint() const
{
    const int side = static_cast<int>(KLiteStyle::dpiScaled(16));
    return QSize(side, side);
}

void KPivraPluginLoadCloseButton::enterEvent(QEvent* event)
{
    QAbstractButton::enterEvent(event);
    update();
}

void KPivraPluginLoadCloseButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    update();
}

void KPivraPluginLoadCloseButton::paintEvent(QPaintEvent*)
{
    // A disabled button shows its disabled picture even under the mouse.
    int index = NormalPicture;
    if (!isEnabled())
        index = DisabledPicture;
    else if (isDown())
        index = PressedPicture;
    else if (underMouse())
        index = HoverPicture;
    QPainter painter(this);
    // The picture is stretched to rect(), so it fills the button even if the list was made at
    // another size.
    painter.drawPixmap(rect(), pictures(sizeHint()).at(index));
}
