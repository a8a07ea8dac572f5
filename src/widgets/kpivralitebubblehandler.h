#pragma once

#include "base/kpivraexport.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class KPivraLiteBubble;

// Creates at most one title bubble in its life, anchored at the nearest widget among its parent
// and the parent's ancestors, reports clicks on it (onBubbleClicked) and, with auto-hide, hides it
// 8000 ms (setTimeInterval) after it is shown. The bubble is owned by its anchor (by the handler when
// there is none). Consumers derive to show the bubble and to act on clicks. GUI thread only.
class PIVRA_EXPORT KPivraLiteBubbleHandler : public QObject {
    Q_OBJECT
public:
    KPivraLiteBubbleHandler(QObject* parent, bool autoHide);
    // Deletes a bubble that has no anchor to own it.
    ~KPivraLiteBubbleHandler() override;

    // With auto-hide, the delay between a show and the hide; otherwise nothing.
    void setTimeInterval(int ms);

    virtual void prepareBubble();
    // Hides and deletes the bubble; no further bubble is made afterwards.
    virtual void hideBubble();
    virtual void onBubbleClicked();

protected slots:
    virtual void onDisplayBubbleTimeOut();

protected:
    virtual void createBubble();
    bool eventFilter(QObject* watched, QEvent* event) override;

    KPivraLiteBubble* bubble() const;

private:
    QPointer<KPivraLiteBubble> m_bubble;
    bool m_created = false;
    QTimer m_timer;
    bool m_autoHide;
};
