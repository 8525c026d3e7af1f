// "新病人统计表": per doctor, day or month the visits, the new patients and
// those who came through an introducer, with each one's share of the visits.
#pragma once

#include "countreport.h"

class CReportNewPatient : public CCountReport {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CReportNewPatient(QWidget *parent = nullptr);

protected:
    void OnInitialUpdate() override;
    const QList<Measure> &Measures() const override;
    // The own chart names the visits "挂号数", the compare "挂号数量".
    const QList<Measure> &OwnChartMeasures() const override;

private:
    void Fill();
};
