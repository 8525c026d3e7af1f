// The rule list "自动回访设置": every automatic revisit rule in a read-only
// grid; "新规则" and a double click open the rule editor, "删除规则" deletes
// the focused rule (told to the other workstations, not logged).
#pragma once

#include "reviewrules.h"

#include "bus.h"
#include "gridmgr.h"

#include <QDialog>

class CGridCtrl;
struct NM_GRIDVIEW;

class CDlgTrack : public QDialog {
    Q_OBJECT
public:
    CDlgTrack(PFN_BUS_SEND busSend, QWidget *parent);

    // What "自动追踪设置" of the revisit list runs.
    static void Open(PFN_BUS_SEND busSend, QWidget *parent);

    CGridCtrl *Grid() const { return m_grid; }
    void OnNewRule();
    void OnDeleteRule();
    void EditRow(int row);
    // One rule's texts into row; below 0 a new row at the end.
    void FillRuleRow(const ReviewRules::Rule &rule, int row);

private:
    void OnGridNotice(const NM_GRIDVIEW &nm);

    PFN_BUS_SEND m_busSend;
    CGridCtrl *m_grid = nullptr;
    CGridMgr m_mgr;
};
