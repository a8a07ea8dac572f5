/*
 * Passes its constructor arguments to the base and adds no further behaviour.
 */
#include "widgets/kpivrawebwidgetlite.h"

KPivraWebWidgetLite::KPivraWebWidgetLite(QWidget* parent, const QString& name, pivra::base::KPivraWidgetType type)
    : KPivraCommonWebWidget(parent, name, type)
{
}

KPivraWebWidgetLite::~KPivraWebWidgetLite() = default;
