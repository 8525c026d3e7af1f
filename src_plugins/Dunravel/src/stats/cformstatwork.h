// The work-stage statistics "流程统计": the process steps of a date range,
// for one registrar and one stage, with a total row; read only. Choosing a
// step shows its order.
#pragma once

#include "labstatform.h"

struct NM_GRIDVIEW;
struct StageStep;

class CFormStatWork : public CLabStatForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CFormStatWork(QWidget *parent = nullptr);

    enum Column { kWorker, kDate, kPatient, kProduct, kStage, kTeeth, kQuantity, kNote, kBegin, kColumnCount };

    void OnInitialUpdate() override;
    // "统 计" and "导出Excel".
    void Query();
    void ExportExcel();
    void OnGridNotify(const NM_GRIDVIEW &nm);

private:
    void FillRow(int row, const StageStep &step);
    void FillTotals();
};
