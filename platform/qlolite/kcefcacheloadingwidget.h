#pragma once

#include "qlolite/kliteskeletonwaitingwidgetbase.h"

#include <QString>

// The waiting widget shown while a page loads.
class KCefCacheLoadingWidget : public KLiteSkeletonWaitingWidgetBase {
    Q_OBJECT
public:
    KCefCacheLoadingWidget(QWidget* parent, const QString& text, double opacity, bool showSkeleton, bool showClose);

    QString text() const;
    double opacity() const;
    bool showSkeleton() const;
    bool showClose() const;

private:
    QString m_text;
    double m_opacity;
    bool m_showSkeleton;
    bool m_showClose;
};
