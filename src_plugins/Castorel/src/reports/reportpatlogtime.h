// "就诊时段统计表": visits of table patlog per hour of the day, 08:00 to
// 20:59 in thirteen columns, per doctor, day or month, with a row "合计".
#pragma once

#include "baseview.h"

class CReportPatlogTime : public CBaseView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CReportPatlogTime(QWidget *parent = nullptr);

    void InitChart(CGraph *chart) override;
    int GetMaxValue() const override;
    void FillChart(CGraph *chart) const override;

protected:
    void OnInitialUpdate() override;

private:
    void Fill();
};
