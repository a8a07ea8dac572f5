#pragma once

#include "base/kpivraexport.h"
#include "qlolite/kliteshadowborder.h"

#include <QRect>

// The shadow window around a web dialog. Non-client mouse messages that reach it go on to the
// window it belongs to, so that pressing on the shadow acts on the dialog's edge; the border's child
// widgets and its content rectangle are painted nearly transparent so that they still take the
// mouse. Where the application object knows a better host rectangle, the border follows that one.
// GUI thread only; owned by its Qt parent.
class PIVRA_EXPORT KxCommonWebShadowBorder : public KLiteShadowBorder {
    Q_OBJECT
public:
    KxCommonWebShadowBorder(QWidget* parent, QWidget* host, bool stayOnTop, int thickness, const QString& styleName);

    // In border pixels; empty at first.
    void setContentRect(const QRect& rect);
    QRect contentRect() const;

    bool isNeedHide() const override;
    bool isStackUnderHost() const override;

protected:
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    QRect rectFromHost(const QRect& hostRect) override;

private:
    QRect m_contentRect;
};
