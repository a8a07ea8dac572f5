#pragma once

#include "widgets/kpivracommonwebwidget.h"

#include <QPoint>
#include <QRect>

// A frameless store window that the user moves by pressing in a drag area (the title strip along
// the top, an area the page reports, or one set with setTitleBarRect) or when the page asks for a
// drag. The move itself is the system's caption drag. Abstract, as its base; its kind is -1.
// GUI thread only.
class KPivraCommonDragableWidget : public KPivraCommonWebWidget {
    Q_OBJECT
public:
    // titleBarHeight (unscaled) is the height of the drag strip that follows the widget's width.
    KPivraCommonDragableWidget(QWidget* parent, const QString& name, int titleBarHeight);

    // Sets the drag area, in widget pixels, as it is.
    void setTitleBarRect(const QRect& rect);
    QRect titleBarRect() const;

signals:
    void dragWidget(uint, QPoint);

protected:
    // Hands the move of the native window to the system, from the cursor's position.
    virtual void startDragWidget();

    void resizeEvent(QResizeEvent* event) override;
    void initWebView() override;
    bool webViewEventFilter(QEvent* event) override;
    void cefWinMessage(uint window, uint message, uint wParam, uint lParam) override;

private slots:
    void onDragWidget();
    void onSetDragArea(const QRect& rect);
    void onCefViewMouseLButtonUp(QPoint pos);
    void onCefViewMouseMove(QPoint pos);

private:
    void connectBrowserSignals();
    // True when the cursor left the press point by more than the system's drag distance.
    bool movedFarEnough() const;

    QRect m_dragArea;
    QPoint m_pressPoint;
    int m_titleBarHeight;
    bool m_dragging = false;
};
