// The stock sheets issued to the current patient, with the drugs and
// materials of the sheet the user picks at their selling price. Read only;
// the module refreshes it when the current patient changes.
#pragma once

#include "bus.h"
#include "patientread.h"
#include "stockqueries.h"

#include <QWidget>

class CGridCtrl;
class QLineEdit;

class CFormSheetPatient : public QWidget {
    Q_OBJECT

public:
    Q_INVOKABLE explicit CFormSheetPatient(QWidget *parent = nullptr);
    CFormSheetPatient(PFN_BUS_SEND busSend, QWidget *parent = nullptr);

    void ShowPatient();
    void ShowSheetLines(int row);

    // For test drivers.
    QLineEdit *PatientName() const { return m_name; }
    QLineEdit *PatientNumber() const { return m_number; }
    CGridCtrl *Sheets() const { return m_sheets; }
    CGridCtrl *Lines() const { return m_lines; }
    // The current patient's sheets are being read.
    bool Loading() const { return m_read.Busy(); }

private:
    void ShowSheets(const QList<StockQueries::Sheet> &sheets);

    PFN_BUS_SEND m_busSend;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_number = nullptr;
    CGridCtrl *m_sheets = nullptr;
    CGridCtrl *m_lines = nullptr;
    CPatientRead m_read;   // its end abandons a read under way
};
