#pragma once

#include <QPoint>
#include <QPointer>
#include <QWebEngineView>

class KxWebViewContainer;

// The engine's view as a container's browser widget: it reports what reaches the widget that
// draws the page (the view's focus proxy) as a browser window does: mouse moves with a button
// held and left-button releases (in view pixels), and key presses and releases to the container
// (Windows virtual-key codes; keys without one are not reported). GUI thread only.
class KxWebEngineView : public QWebEngineView {
    Q_OBJECT
public:
    explicit KxWebEngineView(KxWebViewContainer* container);

    // The Windows virtual-key code of a Qt key, or 0.
    static int virtualKeyOf(int qtKey);

signals:
    void browserMouseMove(QPoint pos);
    void browserLbuttonUp(QPoint pos);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<KxWebViewContainer> m_container;
};
