// "员工薪资": one worker's salary standard, the amount of every salary item
// that paying a month copies. Additions on the left, deductions on the right,
// their sums and the difference below. Opening it stores a zero standard for
// every item the worker lacks; OK writes only the amounts changed here, on
// condition another desk did not change them meanwhile.
#pragma once

#include "bus.h"

#include <QDialog>
#include <QHash>

class CGridCtrl;
class CGridMgr;
class QLabel;
class QLineEdit;
class QPushButton;
struct NM_GRIDVIEW;

class CWorkerSalary : public QDialog {
    Q_OBJECT
public:
    CWorkerSalary(PFN_BUS_SEND busSend, const QString &worker, QWidget *parent);
    ~CWorkerSalary() override;

    void UpdateTotals();

    CGridCtrl *Additions() const { return m_grids[0]; }
    CGridCtrl *Deductions() const { return m_grids[1]; }
    QPushButton *OkButton() const { return m_ok; }

    void accept() override;

private:
    CGridCtrl *NewGrid(int id);
    void FillGrids();
    double SumOf(const CGridCtrl *grid) const;
    void OnGridNotice(const NM_GRIDVIEW &nm);
    void OnAmountTyped(CGridCtrl *grid, int row);
    static QString ItemOf(const CGridCtrl *grid, int row);

    PFN_BUS_SEND m_busSend;
    QString m_worker;
    CGridCtrl *m_grids[2] = {nullptr, nullptr};
    CGridMgr *m_mgrs[2] = {nullptr, nullptr};
    QLineEdit *m_name = nullptr;
    QLabel *m_totals[3] = {nullptr, nullptr, nullptr};   // additions, deductions, difference
    QPushButton *m_ok = nullptr;
    QHash<QString, QString> m_loaded;   // item id -> the standard as stored when read
    QHash<QString, QString> m_shown;    // item id -> the last amount the cell took
};
