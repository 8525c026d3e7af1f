// "初诊无消费表": the first visits of the range on whose day the patient has
// no valid receipt under a ticked doctor, one row per visit.
#pragma once

#include "listreport.h"


class CCollectNoFee : public CListReport {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CCollectNoFee(QWidget *parent = nullptr);

protected:
    void OnInitialUpdate() override;

    Fill::Reader ReadList(bool countOnly, const QStringList *after, int limit) const override;
    void WriteListRow(const QStringList &row, int gridRow) override;
};
