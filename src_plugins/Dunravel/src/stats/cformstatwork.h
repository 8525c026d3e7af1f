// The work-stage statistics "流程统计": the process steps of a date range,
// for one registrar and one stage, with a total row; read only. Choosing a
// step shows its order.
#pragma once

#include "bus.h"

#include <QMap>
#include <QWidget>

class CGridCtrl;
class CGridMgr;
class QComboBox;
struct NM_GRIDVIEW;
struct StageStep;

class CFormStatWork : public QWidget
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CFormStatWork(QWidget *parent = nullptr);
    ~CFormStatWork() override;

    enum Column { kWorker, kDate, kPatient, kProduct, kStage, kTeeth, kQuantity, kNote, kBegin, kColumnCount };

    void OnInitialUpdate();
    // "统 计" and "导出Excel".
    void Query();
    void ExportExcel();
    void OnGridNotify(const NM_GRIDVIEW &nm);

    QWidget *Control(int id) const { return m_controls.value(id); }
    CGridCtrl *Grid() const { return m_grid; }
    int TotalRow() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void CreateControls();
    void FillRow(int row, const StageStep &step);
    void FillTotals();
    QComboBox *Combo(int id) const;

    PFN_BUS_SEND m_busSend;
    QMap<int, QWidget *> m_controls;
    CGridCtrl *m_grid = nullptr;
    CGridMgr *m_mgr = nullptr;
    bool m_initialised = false;
};
