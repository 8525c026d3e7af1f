// "咨询情况统计": per doctor or per consulter, how many consultations of the
// range were treated, are followed up or were lost, with the rates of the
// treated and the lost and a row "合计". Reads only.
#pragma once

#include "bus.h"
#include "gridmgr.h"

#include <QDialog>

class CGridCtrl;
class QComboBox;
class QDateEdit;

class CDlgStatistic : public QDialog {
    Q_OBJECT
public:
    CDlgStatistic(PFN_BUS_SEND busSend, QWidget *parent);

    // What "统 计" of the view runs.
    static void Open(PFN_BUS_SEND busSend, QWidget *parent);

    CGridCtrl *Grid() const { return m_grid; }
    QDateEdit *From() const { return m_from; }
    QDateEdit *To() const { return m_to; }
    QComboBox *Kind() const { return m_kind; }

    void OnStatistic();
    // The grid as an .xlsx file; an empty path asks where.
    bool ExportTo(const QString &path);

private:
    void BuildGrid();
    int PersonRow(const QString &man);
    void AddUp();

    PFN_BUS_SEND m_busSend;
    CGridCtrl *m_grid = nullptr;
    CGridMgr m_mgr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QComboBox *m_kind = nullptr;
};
