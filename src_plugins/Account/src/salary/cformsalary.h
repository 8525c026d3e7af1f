// The salary sheet "工资管理": one row per worker and one column per salary
// item, with the gross after the additions and the net after the
// deductions; workers grouped into doctors, nurses and others, each group
// with its subtotal, and a grand total. A month (query mode) can be
// corrected and saved; a range of months (statistics mode) is read-only.
#pragma once

#include "bus.h"
#include "gridmgr.h"
#include "salarysheet.h"

#include <QHash>
#include <QWidget>

class CGridCtrl;
class QComboBox;
class QLabel;
class QPushButton;
struct NM_GRIDVIEW;

class CFormSalary : public QWidget {
    Q_OBJECT
public:
    enum ColumnKind { COL_ADD_ITEM = 1, COL_GROSS, COL_DEDUCT_ITEM, COL_NET };

    static void SetModuleBus(PFN_BUS_SEND busSend);
    // The host builds it through this constructor, on the module's bus.
    Q_INVOKABLE explicit CFormSalary(QWidget *parent = nullptr);
    CFormSalary(PFN_BUS_SEND busSend, QWidget *parent);
    ~CFormSalary() override;

    void OnQuery();
    void OnStatistics();
    void OnPaySalary();
    void OnConfigSalary();
    bool OnSave();
    bool ConfirmDiscard();

    CGridCtrl *Grid() const { return m_grid; }
    QComboBox *Combo(const char *name) const;
    QPushButton *SaveButton() const { return m_save; }

private:
    QWidget *BuildButtons();
    QWidget *BuildQuery();
    QWidget *BuildStatistics();
    void BuildColumns();
    bool YearValid(const QComboBox *year) const;
    void LoadSheet();
    void ShowEntries(const QList<SalarySheet::Entry> &entries);
    int PlaceEntry(const SalarySheet::Entry &entry);
    void FillSubtotals(int first, int subtotal);
    void AppendTotals();
    void OnEndEdit(int row, int col);
    void OnGridNotice(const NM_GRIDVIEW &nm);
    void AddToCell(int row, int col, double delta);
    int Kind(int col) const;

    PFN_BUS_SEND m_busSend;
    CGridCtrl *m_grid = nullptr;
    CGridMgr m_mgr;
    bool m_statistics = true;
    double m_oldAmount = 0;
    int m_grossColumn = 0;
    int m_netColumn = 0;
    QString m_loadedMonth;
    QHash<QString, QString> m_storedValues;   // salary id -> value as last read or saved
    QLabel *m_title = nullptr;
    QPushButton *m_save = nullptr;
};
