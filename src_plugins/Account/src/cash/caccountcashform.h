// The cash journal "现金日记": the entries of a date range typed straight into
// a sheet, with the totals brought forward, a running balance by formulas,
// blank rows for new entries and the period's totals. A stored row carries
// its id and the values read as the item data of column 1.
#pragma once

#include "bus.h"
#include "cashjournal.h"
#include "gridmgr.h"

#include <QWidget>

#include <memory>
#include <vector>

class CGridCtrl;
class QDateEdit;
class QPushButton;
struct NM_GRIDVIEW;

class CAccountCashForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGridId = 2000;
    static constexpr int kFirstEntryRow = 3;
    static constexpr int kBlankRows = 14;

    // The bus of the views the host builds.
    static void SetModuleBus(PFN_BUS_SEND busSend);

    // The host builds it through this constructor, on the module's bus.
    Q_INVOKABLE explicit CAccountCashForm(QWidget *parent = nullptr);
    CAccountCashForm(PFN_BUS_SEND busSend, QWidget *parent);
    ~CAccountCashForm() override;

    void OnQuery();
    void OnSave();
    void OnExportExcel();

    CGridCtrl *Grid() const { return m_grid; }
    QDateEdit *From() const { return m_from; }
    QDateEdit *To() const { return m_to; }
    QPushButton *SaveButton() const { return m_save; }

private:
    struct CashRowTag {
        CashJournal::Entry loaded;
        int changed = 0;
    };

    void Build();
    QWidget *BuildFilters();
    void CreateGrid();
    void PrepareEntryRow(int row);
    void ClearEntries();
    void ShowBroughtForward(IDbRecordset *recordset, const QString &start);
    void ShowEntries(const QList<CashJournal::Entry> &entries);
    void ShowEntry(int row, const CashJournal::Entry &entry);
    void FinishTotals();
    void SetBalanceFormula(int row);
    bool AmountsValid() const;
    bool CollectChanges(QList<CashJournal::Change> &changes, QList<int> &rows) const;
    void TakeSaved(const QList<CashJournal::Change> &changes, const QList<int> &rows);
    bool AskToSave();
    void MarkUnchanged();
    void OnGridNotice(const NM_GRIDVIEW &nm);
    CashRowTag *Tag(int row) const;
    void SetTag(int row, const CashJournal::Entry &loaded);

    PFN_BUS_SEND m_busSend;
    CGridCtrl *m_grid = nullptr;
    CGridMgr m_mgr;
    std::vector<std::unique_ptr<CashRowTag>> m_tags;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QPushButton *m_save = nullptr;
};
