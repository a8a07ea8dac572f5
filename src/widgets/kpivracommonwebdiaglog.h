#pragma once

#include "base/kpivraexport.h"
#include "widgets/kpivracommondragablewidget.h"

class KxCommonWebShadowBorder;

// A frameless web dialog with a shadow border around it. It deletes itself when closed; Escape in
// the page closes it. Its drag area comes from the page or from setTitleBarRect, never from its
// width. Abstract, as its base. GUI thread only.
class PIVRA_EXPORT KPivraCommonWebDiaglog : public KPivraCommonDragableWidget {
    Q_OBJECT
public:
    // The third argument has no effect.
    KPivraCommonWebDiaglog(QWidget* parent, const QString& name, bool);

    KxCommonWebShadowBorder* shadowBorder() const;

protected:
    bool event(QEvent* event) override;
    void initWebView() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void onKeyBoardEvent(int type, int key, int modifiers) override;

private:
    KxCommonWebShadowBorder* m_shadowBorder = nullptr;
};
