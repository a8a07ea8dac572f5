#pragma once

#include "base/kpivraexport.h"
#include "widgets/kshadowarrowtype.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class KPivraLiteBubbleContent;
class KPivraLiteBubbleHandler;
class KPivraPluginLoadCloseButton;

// A hint window with a title and a highlighted sub-title badge that points at its anchor. It is a
// tool window owned by the anchor; it hides with the anchor, is deleted later when the anchor
// moves to another parent, and deletes itself when closed. The content is built at the first show.
// Consumers derive to place it (adjustPos) and to add material (setupMaterial). GUI thread only.
class PIVRA_EXPORT KPivraLiteBubble : public QWidget {
    Q_OBJECT
public:
    KPivraLiteBubble(QWidget* anchor, KPivraLiteBubbleHandler* handler, KShadowArrowType type);
    ~KPivraLiteBubble() override;

    // The close button, made (and shown) when missing; it is not connected to close().
    KPivraPluginLoadCloseButton* closeButton();
    // Shows the bubble when it has not been shown yet and adjustPos() agrees.
    void showItSelf();
    int margin() const;
    int shadowWidth() const;
    int getTabType() const;
    bool hasOptionalText() const;
    void setHasOptionalText(bool hasText);

    virtual void ensureInited();

protected:
    virtual bool adjustPos();
    virtual void setupMaterial();

    KPivraLiteBubbleHandler* handler() const;
    // Kept and shown once the content exists.
    void setMainTitle(const QString& title);
    void setSubTitle(const QString& subTitle);
    // With the switch on, the first show makes a close button that closes the bubble.
    void setShowCloseButton(bool show);
    void updateCloseButtonPos();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QString m_mainTitle;
    QString m_subTitle;
    QPointer<KPivraLiteBubbleContent> m_content;
    QPointer<KPivraLiteBubbleHandler> m_handler;
    int m_tabType = 0;
    bool m_inited = false;
    int m_margin;
    int m_shadowWidth;
    bool m_mayShowItSelf = true;
    QPointer<QWidget> m_anchor;
    bool m_showCloseButton = false;
    KPivraPluginLoadCloseButton* m_closeButton = nullptr;
    bool m_hasOptionalText = true;
    KShadowArrowType m_arrowType;
};
