#pragma once

#include <QPoint>
#include <QUrl>
#include <QWidget>

// The browser widget of the headless backend: a white page with a green band and the URL, so that
// a rendered image tells it apart from a waiting widget. It reports mouse moves and left-button
// releases as a browser window does.
class KxHeadlessBrowserWidget : public QWidget {
    Q_OBJECT
public:
    explicit KxHeadlessBrowserWidget(QWidget* parent = nullptr);

    void setUrl(const QUrl& url);
    QUrl url() const;

    static QColor bandColor();

signals:
    // Mouse moves (with a button held) and left-button releases over the page, in widget pixels.
    void browserMouseMove(QPoint pos);
    void browserLbuttonUp(QPoint pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QUrl m_url;
};
