// The current patient's prescriptions with the lines of the one picked: the
// place a prescription is written, changed, billed, dispensed, deleted and
// printed. Rows follow the workstation records, never a reload of their own.
#pragma once

#include "bus.h"
#include "patientread.h"
#include "prescriptionqueries.h"
#include "storecontext.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class CDlg_Store_Operate;
class CGridCtrl;
class QLineEdit;
class QPushButton;

class CFormPrescription : public QWidget {
    Q_OBJECT

public:
    // The host's way: the module's bus and caches.
    Q_INVOKABLE explicit CFormPrescription(QWidget *parent = nullptr);
    CFormPrescription(const StoreContext &context, QWidget *parent = nullptr);

    void ShowPatient();
    void ShowLines(int row);
    void OnNew();
    void OnChange(int row);
    void OnCharge();
    void OnDispense();
    void OnDelete();
    void OnPrint();
    void OnLineEdited(int row, int col);
    void OnNetRecord(const NET_RECORD &record, bool echo);

    // Tests answer the stock dialogs instead of running them.
    using DialogRunner = std::function<int(CDlg_Store_Operate &)>;
    static void SetDialogRunner(DialogRunner runner);

    // For test drivers: the controls as the user reaches them.
    CGridCtrl *Prescriptions() const { return m_prescriptions; }
    CGridCtrl *Lines() const { return m_lines; }
    QLineEdit *PatientName() const { return m_name; }
    QLineEdit *PatientNumber() const { return m_number; }
    int SelectedRow() const { return m_selectedRow; }
    // The current patient's prescriptions are being read.
    bool Loading() const { return m_read.Busy(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Writes the row (appends one for a negative row); its number.
    int WriteRow(int row, const PrescriptionQueries::Prescription &p);
    int FindRow(const QString &id) const;
    bool MayChange(int row) const;
    int RunDialog(CDlg_Store_Operate &dialog);

    StoreContext m_context;
    QStringList m_usageOptions;
    int m_selectedRow = -1;
    CGridCtrl *m_prescriptions = nullptr;
    CGridCtrl *m_lines = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_number = nullptr;
    CPatientRead m_read;   // its end abandons a read under way
};
