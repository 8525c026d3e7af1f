// The frame both revisit statistics share: the date range, at the head
// office a tree of branches to tick, "统计", "导出" (.xlsx through the grid)
// and "打印" (the grid's own printing), and a grid of counts per staff
// member, with a subtotal row per branch at the head office and a total row
// "合计". What is counted is the kind's: the statement, the headers and
// whether a rate closes each row. Reads only.
#pragma once

#include "bus.h"
#include "gridmgr.h"

#include <QDialog>
#include <QSet>

class CGridCtrl;
class Nettleby;
class QDateEdit;

struct ReviewStatKind {
    const char *title;
    const char *staffHeader;
    const char *countHeaders[4];   // the total, then the three counted columns
    int widths[4];
    bool rate;                     // a last column "满意率(%)"
    // The statement over the range; branchCondition empty outside the head office.
    QString (*statement)(const QString &from, const QString &to, const QString &branchCondition);
    // The counted column (0 to 2) of a state, -1 for none.
    int (*countColumn)(int state);
};

class CReviewStatFrame : public QDialog {
    Q_OBJECT
public:
    CReviewStatFrame(PFN_BUS_SEND busSend, const ReviewStatKind &kind, QWidget *parent);

    CGridCtrl *Grid() const { return m_grid; }
    QDateEdit *From() const { return m_from; }
    QDateEdit *To() const { return m_to; }
    Nettleby *Branches() const { return m_branches; }

    void OnStatistic();
    void OnExport();
    // The grid as an .xlsx file; an empty path asks where.
    bool ExportTo(const QString &path);
    void OnPrint();

private:
    void BuildGrid();
    void BuildBranchTree();
    bool FillBranchTree(const QString &parentId, QSet<QString> &visited);
    void AddUserBranch(const QString &section);
    int StaffRow(const QString &section, const QString &staff);
    void AddSubtotal(const QString &section);
    void AddUp();
    void FinishRow(int row);
    int CountCell(int row, int column) const;

    PFN_BUS_SEND m_busSend;
    const ReviewStatKind &m_kind;
    bool m_headOffice = false;
    int m_first = 0;   // the staff column; the total follows it
    CGridCtrl *m_grid = nullptr;
    CGridMgr m_mgr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    Nettleby *m_branches = nullptr;
    DOMAIN_LIST *m_domains = nullptr;
};
