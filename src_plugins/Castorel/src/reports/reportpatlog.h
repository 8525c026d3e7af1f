// "初复诊统计表": first and return visits of table patlog per doctor, day or
// month, their total and the share of first visits.
#pragma once

#include "countreport.h"

class CReportPatlog : public CCountReport {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CReportPatlog(QWidget *parent = nullptr);

    int GetMaxValue() const override;

protected:
    void OnInitialUpdate() override;
    const QList<Measure> &Measures() const override;

private:
    void Fill();
};
