#pragma once

#include "base/kpivraexport.h"
#include "widgets/kpivracommonwebwidget.h"

// The lite form of the common web widget; abstract like it.
class PIVRA_EXPORT KPivraWebWidgetLite : public KPivraCommonWebWidget {
    Q_OBJECT
public:
    KPivraWebWidgetLite(QWidget* parent, const QString& name, pivra::base::KPivraWidgetType type);
    ~KPivraWebWidgetLite() override;
};
