// "病历统计": how many records each doctor, nurse or assistant doctor wrote
// in a date range, first and return visits apart; at the head office per
// branch with subtotals, limited to the branches picked. Exported or printed.
#pragma once

#include "bus.h"

#include <QDialog>
#include <QSet>

#include <memory>

class CGridCtrl;
class CGridMgr;
class Nettleby;
class QComboBox;
class QDateEdit;
class QLabel;
class QPrinter;

class CNumStat : public QDialog {
    Q_OBJECT

public:
    explicit CNumStat(QWidget *parent = nullptr);
    ~CNumStat() override;

    void Run();
    void ExportToExcel();
    bool Print(QPrinter *printer = nullptr);

    QDateEdit *fromDate() const { return m_from; }
    QDateEdit *toDate() const { return m_to; }
    QComboBox *staffKind() const { return m_kind; }
    Nettleby *branches() const { return m_branches; }
    QLabel *title() const { return m_title; }
    CGridCtrl *grid() const { return m_grid; }

private:
    void SetupColumns(bool headOffice);
    void FillBranches();
    bool AddSubBranches(const QString &parentId, QSet<QString> &seen);
    QString BranchPath(const DOMAIN_ITEM *branch) const;
    const DOMAIN_ITEM *FindBranch(const QString &id) const;
    int FindRow(const QString &section, const QString &staff) const;
    void AddSubtotal(const QString &section);
    void FillSums();

    bool m_headOffice = false;
    DOMAIN_LIST m_domains;   // the directory's entries, not owned
    QDateEdit *m_from;
    QDateEdit *m_to;
    QComboBox *m_kind;
    Nettleby *m_branches;
    QLabel *m_title;
    std::unique_ptr<CGridMgr> m_gridMgr;
    CGridCtrl *m_grid;
};
