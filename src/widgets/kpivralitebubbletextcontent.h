#pragma once

#include "base/kpivraexport.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class KPivraLiteTextBubble;

// The text bubble's content: one word-wrapped rich-text paragraph. Owned by its bubble.
// GUI thread only.
class PIVRA_EXPORT KPivraLiteBubbleTextContent : public QWidget {
    Q_OBJECT
public:
    explicit KPivraLiteBubbleTextContent(KPivraLiteTextBubble* bubble);

    // Shows text (rich text) as one paragraph with a line height of dpi 22.
    void setContent(const QString& text);

    virtual void setupUi();
    virtual void setupBgColor();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label = nullptr;
    QPointer<KPivraLiteTextBubble> m_bubble;
};
