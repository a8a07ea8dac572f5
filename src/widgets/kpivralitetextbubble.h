#pragma once

#include "base/kpivraexport.h"
#include "widgets/kshadowarrowtype.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class KPivraLiteBubbleHandler;
class KPivraLiteBubbleTextContent;
class KPivraPluginLoadCloseButton;

// A hint window with one rich-text paragraph and a close button that points at its anchor. Its
// width is fixed, its height follows the text. Lifetime as KPivraLiteBubble. GUI thread only.
class PIVRA_EXPORT KPivraLiteTextBubble : public QWidget {
    Q_OBJECT
public:
    KPivraLiteTextBubble(QWidget* anchor, KPivraLiteBubbleHandler* handler, KShadowArrowType type);
    ~KPivraLiteTextBubble() override;

    // The close button, made (and shown) when missing; it is not connected to close().
    KPivraPluginLoadCloseButton* closeButton();
    void showItSelf();
    int margin() const;
    int shadowWidth() const;

    virtual void ensureInited();

protected:
    virtual bool adjustPos();
    virtual void setupMaterial();

    KPivraLiteBubbleHandler* handler() const;
    // Kept and shown once the content exists.
    void setContent(const QString& text);
    void updateCloseButtonPos();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The height that the content needs at the fixed width.
    void fitHeight();

    QPointer<KPivraLiteBubbleTextContent> m_content;
    QPointer<KPivraLiteBubbleHandler> m_handler;
    bool m_inited = false;
    int m_margin;
    int m_shadowWidth;
    bool m_mayShowItSelf = true;
    QPointer<QWidget> m_anchor;
    KPivraPluginLoadCloseButton* m_closeButton = nullptr;
    KShadowArrowType m_arrowType;
    QString m_text;
};
