// "初复诊统计表": first and return visits of table patlog per doctor, day or
// month, their total and the share of first visits.
#pragma once

#include "baseview.h"

class CReportPatlog : public CBaseView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CReportPatlog(QWidget *parent = nullptr);

    void InitChart(CGraph *chart) override;
    int GetMaxValue() const override;
    void FillChart(CGraph *chart) const override;

protected:
    void OnInitialUpdate() override;

private:
    void Fill();
    void WriteTotals();
};
