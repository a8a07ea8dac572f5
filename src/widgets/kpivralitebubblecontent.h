#pragma once

#include "base/kpivraexport.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class KPivraLiteBubble;
class KPivraLiteBubbleHandler;

// The title bubble's content: a highlighted sub-title badge followed by the title, on a rounded
// background. Owned by its bubble. GUI thread only.
class PIVRA_EXPORT KPivraLiteBubbleContent : public QWidget {
    Q_OBJECT
public:
    // The handler is accepted for derived contents and not kept.
    KPivraLiteBubbleContent(KPivraLiteBubble* bubble, KPivraLiteBubbleHandler* handler);

    void setMainTitle(const QString& title);
    void setSubTitle(const QString& subTitle);

    virtual void setupUi();
    virtual void setupBgColor();
    // Path of a local resource of a derived content; none here.
    virtual QString localResPath(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_titleLabel = nullptr;
    QLabel* m_subTitleLabel = nullptr;
    QPointer<KPivraLiteBubble> m_bubble;
    bool m_badgeOn = true;
};
