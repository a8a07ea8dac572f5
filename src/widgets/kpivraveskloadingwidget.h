#pragma once

#include "base/kpivraexport.h"

#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QWidget>

class QPropertyAnimation;
class QPushButton;
class QSpacerItem;
class QStackedLayout;
class QVBoxLayout;

// A page shown in place of a page that loads: a looping sprite animation with a tips line, a
// second tips text after waitSeconds and, after timeoutSeconds, an error picture, a time-out text
// and a retry button. It only reports: signalReload() on a retry click, signalTimeout() when the
// time-out page is shown; emitting onLoadError() shows the time-out page at once. Colours, fonts,
// the background and the sprite come from the theme group named as the object's class.
// The getters hand out parts owned by the widget. GUI thread only.
class PIVRA_EXPORT KPivraVeskLoadingWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int index READ getIndex WRITE setIndex)
public:
    KPivraVeskLoadingWidget(QWidget* parent, const QString& loadingTips, const QString& waitTips,
        const QString& timeoutTips, const QString& retryText, QString errorIconPath, bool withBottomLayout,
        bool withTitleLayout, int waitSeconds, int timeoutSeconds);
    ~KPivraVeskLoadingWidget() override;

    // Shows the loading phase; with startTimers also starts the wait and time-out timers (each only
    // when its number of seconds is above 0).
    virtual void showLoadingPage(bool startTimers);
    // Stops both timers and the animation; what is shown stays.
    void stopLoading();

    // Takes effect only while the error picture has not been loaded.
    void setErrorIconPixmap(const QString& path);
    void setLoadingIcon(QPixmap pixmap);
    // Shows text now and keeps it as the loading text of later showLoadingPage calls.
    void setLoadingTips(const QString& text);
    // Used at the next time-out.
    void setReloadButtonVisible(bool visible);
    void setRetryButtonText(const QString& text);

    QVBoxLayout* getBottomLayout() const;
    QVBoxLayout* getTitleLayout() const;
    QSpacerItem* getUpSpacerItem() const;
    QPropertyAnimation* getLoadingAnim() const;
    QLabel* getLoadingLabel();
    QLabel* getLoadingTips();

    int getIndex() const;

signals:
    void signalReload();
    void signalTimeout();
    void onLoadError();

private:
    // Declared here so that the virtual table keeps its order: showLoadingPage, these three, then
    // the two slots. Derived plug-ins built against that order rely on it.
    virtual void setIndex(int index);
    virtual QFont getTipsFont();
    virtual QPalette getTipsColor();

protected slots:
    virtual void onWaitTimerout();
    virtual void onTimeout();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString themeGroup() const;
    void setupUI();
    void initLoadingWidget();
    void initButtonColorArgs();
    void initLoadingImageList();
    void startLoadingAnim();
    void stopLoadingAnim();

    QTimer m_waitTimer;
    QTimer m_timeoutTimer;
    bool m_withBottomLayout;
    bool m_withTitleLayout;
    bool m_reloadButtonVisible = true;
    int m_timeoutSeconds;
    int m_waitSeconds;
    QLabel m_loadingLabel;
    QLabel m_tipsLabel;
    QStackedLayout* m_stackedLayout = nullptr;
    QWidget* m_loadingPage = nullptr;
    QString m_retryText;
    QPushButton* m_retryButton = nullptr;
    QVBoxLayout* m_bottomLayout = nullptr;
    QSpacerItem* m_upSpacerItem = nullptr;
    QVBoxLayout* m_titleLayout = nullptr;
    int m_index = 0;
    QPropertyAnimation* m_animation = nullptr;
    QList<QPixmap> m_frames;
    QString m_errorIconPath;
    QPixmap m_errorPixmap;
    QString m_loadingTips;
    QString m_waitTips;
    QString m_timeoutTips;
};
