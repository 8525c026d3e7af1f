// "医生工作情况统计": one row per registration of the days with its doctor,
// patient, times, the day's charges and treatment records of that doctor
// for that patient, and "点诊" for a first visit with the doctor asked for;
// at the head office grouped by branch with subtotals; a totals row last.
// Kept for the whole run: closing only hides it.
#pragma once

#include "statisticframe.h"

#include <QHash>

class CListPatients;

class CDlg_Statistic_Patlog : public CStatisticFrame {
    Q_OBJECT

public:
    explicit CDlg_Statistic_Patlog();

    void Run() override;

protected:
    QString PatientOfRow(int row) const override;

private:
    void OnBranchChanged();
    void AddRegistrations(IDbRecordset *rs);
    void AddRegistration(IDbRecordset *rs, const CListPatients &patients);
    void AddSubtotal(const QString &section, int count);
    // Each registration row's key to the first row of it.
    QHash<QString, int> RowKeys() const;
    QHash<QString, int>::const_iterator FindRow(const QHash<QString, int> &rows, const QString &doctor,
                                                const QString &patient, const QString &day,
                                                const QString &section) const;
    QString RowKey(const QString &doctor, const QString &patient, const QString &day, const QString &section) const;
    void FillCharges(IDbRecordset *rs);
    void FillTreatments(IDbRecordset *rs);
    void FillSums();
    void FillCounts();
    bool IsSubtotal(int row) const;

    QDate m_runFrom;
    QDate m_runTo;

    bool m_showsPatientIds = false;   // the one customer who works with patient ids
};
