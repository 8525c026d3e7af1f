// "结算中心": the month's commission estimate sheet ("提成测算表"), one row per
// active doctor with his achievement, lab cost, material cost and salary,
// and the formula columns E, G, H and I that the grid computes, closed by
// column totals. Before the first "结算" the template row shows the formulas
// of account_math_set.ini for editing; a double click on B3 then opens the
// items taken out of the achievement ("完成指标设置"). A settlement after the
// active doctors changed lays their rows out again.
#pragma once

#include "bus.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <QWidget>

class CChargeModule;
class CGridCtrl;
class CGridMgr;
class QDateEdit;
struct NM_GRIDVIEW;

class CCashInCenterForm : public QWidget {
    Q_OBJECT

public:
    Q_INVOKABLE explicit CCashInCenterForm(QWidget *parent = nullptr);
    ~CCashInCenterForm() override;

    void OnSettle();
    void OnExportSheet();
    void OnGridDblClk(const NM_GRIDVIEW &nm);

    CGridCtrl *Grid() const { return m_grid; }
    CGridMgr *GridMgr() const { return m_gridMgr; }
    QDateEdit *MonthPicker() const { return m_month; }
    bool IsEditingFormulas() const { return m_editingFormulas; }

private:
    void CreateSheet();
    void LoadFormulas();
    void SaveFormulas();
    void LayOutDoctorRows(int doctors);
    void FillSheet(const QDate &month, const WORKER_LIST &doctors);

    CChargeModule &m_module;
    PFN_BUS_SEND m_busSend;
    CGridCtrl *m_grid = nullptr;
    CGridMgr *m_gridMgr = nullptr;
    QDateEdit *m_month = nullptr;
    QHash<QString, QString> m_formulas;   // by key ("E3"); empty until the first settlement
    QStringList m_laidOut;                // the doctors whose rows the sheet holds
    bool m_editingFormulas = true;
};
