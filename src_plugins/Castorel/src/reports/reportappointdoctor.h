// "初诊点诊统计表": first visits per doctor, day or month, how many of them
// the doctor the patient asked for saw, and that rate.
#pragma once

#include "countreport.h"

class CReportAppointDoctor : public CCountReport {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CReportAppointDoctor(QWidget *parent = nullptr);

protected:
    void OnInitialUpdate() override;
    const QList<Measure> &Measures() const override;

private:
    void Fill();
};
