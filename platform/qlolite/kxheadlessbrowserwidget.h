#pragma once

#include <QUrl>
#include <QWidget>

// The browser widget of the headless backend: a white page with a green band and the URL, so that
// a rendered image tells it apart from a waiting widget.
class KxHeadlessBrowserWidget : public QWidget {
    Q_OBJECT
public:
    explicit KxHeadlessBrowserWidget(QWidget* parent = nullptr);

    void setUrl(const QUrl& url);
    QUrl url() const;

    static QColor bandColor();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QUrl m_url;
};
