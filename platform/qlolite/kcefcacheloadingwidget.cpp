#include "qlolite/kcefcacheloadingwidget.h"

KCefCacheLoadingWidget::KCefCacheLoadingWidget(
    QWidget* parent, const QString& text, double opacity, bool showSkeleton, bool showClose)
    : KLiteSkeletonWaitingWidgetBase(parent)
    , m_text(text)
    , m_opacity(opacity)
    , m_showSkeleton(showSkeleton)
    , m_showClose(showClose)
{
}

QString KCefCacheLoadingWidget::text() const
{
    return m_text;
}

double KCefCacheLoadingWidget::opacity() const
{
    return m_opacity;
}

bool KCefCacheLoadingWidget::showSkeleton() const
{
    return m_showSkeleton;
}

bool KCefCacheLoadingWidget::showClose() const
{
    return m_showClose;
}
