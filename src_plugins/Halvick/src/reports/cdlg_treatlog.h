// "门诊日志": the visit records of a date range, of one doctor or all, one
// line each with the patient's details and the columns the user chose; the
// total at the end; printed or exported to Excel.
#pragma once

#include "bus.h"

#include <QDialog>
#include <QList>

#include <memory>

class CGridCtrl;
class CGridMgr;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPrinter;
struct TreatmentSettings;

class CDlg_TreatLog : public QDialog {
    Q_OBJECT

public:
    CDlg_TreatLog(TreatmentSettings &settings, QWidget *parent = nullptr);
    ~CDlg_TreatLog() override;

    void SetupColumns();
    void Query();
    void ExportToExcel();
    // The grid's own print dialog asks for a printer when none is given.
    bool Print(QPrinter *printer = nullptr);

    QDateEdit *fromDate() const { return m_from; }
    QDateEdit *toDate() const { return m_to; }
    QComboBox *doctors() const { return m_doctors; }
    QLabel *title() const { return m_title; }
    CGridCtrl *grid() const { return m_grid; }
    QCheckBox *columnBox(int bit) const;

private:
    void OnColumnToggled(int bit, bool checked);

    TreatmentSettings &m_settings;
    WORKER_LIST m_doctorList;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QComboBox *m_doctors;
    QLabel *m_title;
    std::unique_ptr<CGridMgr> m_gridMgr;
    CGridCtrl *m_grid;
    QList<QPair<int, QCheckBox *>> m_columnBoxes;
};
