// "新病人来源表": the patients whose file was opened in the range, grouped by
// the source they came from, with their visits and receivable of all time, a
// subtotal after each source and the grand total, a page at a time
// (newpatientpages.h). Amounts are summed in double.
#pragma once

#include "listreport.h"
#include "newpatientpages.h"

#include <memory>

class CCollectNewPatient : public CListReport {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CCollectNewPatient(QWidget *parent = nullptr);

protected:
    void OnInitialUpdate() override;
    Fill::Reader ReadList(bool countOnly, const QStringList *after, int limit) const override;
    void WriteListRow(const QStringList &row, int gridRow) override;

private:
    // A row of cells 0 to 8 combined, right-aligned, named name.
    void WriteSummaryRow(int row, const QString &name, const QString &text);

    // The list's order, read with its first page; the later pages and the count take it.
    mutable std::shared_ptr<NewPatientPages::Order> m_order;
};
