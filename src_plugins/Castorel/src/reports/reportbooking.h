// "预约统计表": appointments of patients per doctor, day or month, kept and
// missed, and the share kept.
#pragma once

#include "countreport.h"

class CReportBooking : public CCountReport {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CReportBooking(QWidget *parent = nullptr);

protected:
    void OnInitialUpdate() override;
    const QList<Measure> &Measures() const override;

private:
    void Fill();
};
