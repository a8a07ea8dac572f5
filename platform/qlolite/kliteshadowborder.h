#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

// A separate, translucent window that draws a soft shadow around a host widget and follows the
// host's geometry and visibility. The host sits over the border's middle, borderThickness() away
// from every edge. GUI thread only; the border is owned by its Qt parent and stops following a
// host that is deleted.
class KLiteShadowBorder : public QWidget {
    Q_OBJECT
public:
    // stayOnTop keeps the border window above other windows; styleName names the theme group of
    // the shadow (empty: the default shadow).
    KLiteShadowBorder(QWidget* parent, QWidget* host, bool stayOnTop, int thickness, const QString& styleName);
    ~KLiteShadowBorder() override;

    QWidget* host() const;
    int borderThickness() const;
    QString styleName() const;
    void setBorderRadius(int radius);
    int borderRadius() const;
    // The host rectangle's correction that the application object reported last.
    void setBiasFlag(int bias);
    int biasFlag() const;

    // Places the border around the host again.
    void updateGeometryFromHost();
    // The shadow's colour at its inner edge; its alpha fades to 0 at the outer edge.
    static QColor shadowColor();

    // True while nothing should be painted: no host, or a host hidden, minimised, maximised or
    // full screen.
    virtual bool isNeedHide() const;
    // True when the host is raised over the border each time the border shows.
    virtual bool isStackUnderHost() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The border's geometry for a host at hostRect (global): hostRect grown by the thickness.
    virtual QRect rectFromHost(const QRect& hostRect);

private:
    QPointer<QWidget> m_host;
    int m_thickness;
    int m_radius = 0;
    int m_bias = 0;
    QString m_styleName;
};
