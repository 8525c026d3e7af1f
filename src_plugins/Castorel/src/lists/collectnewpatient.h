// "新病人来源表": the patients whose file was opened in the range, grouped by
// the source they came from, with their visits and receivable of all time, a
// subtotal after each source and the grand total. Amounts are summed in double.
#pragma once

#include "listreport.h"

#include <QHash>

class CRecordsetLease;
struct NewPatientRow;

class CCollectNewPatient : public CListReport {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CCollectNewPatient(QWidget *parent = nullptr);

protected:
    void OnInitialUpdate() override;

private:
    void Fill();
    void AddPatientRow(const NewPatientRow &patient);
    // A row of cells 0 to 8 combined, right-aligned, named name.
    int AddSummaryRow(const QString &name);
    void AddHistory(CRecordsetLease &rs);
    void WriteSums();

    QHash<QString, int> m_rowOfPatient;
    QHash<int, double> m_amountOfRow;
};
