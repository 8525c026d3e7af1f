// The first examination of the current patient: who saw him, in which
// department, when, and what they found. Saves a new row of first_exam,
// or changes or deletes an existing one; every change is logged and
// announced to the other workstations.
#pragma once

#include "bus.h"
#include "firstexamrecord.h"

#include <QDialog>

#include <list>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CDlgFirstExam : public QDialog {
    Q_OBJECT

public:
    // A new first examination of the current patient.
    explicit CDlgFirstExam(QWidget *parent = nullptr);
    // The first examination with that id.
    explicit CDlgFirstExam(const QString &recordId, QWidget *parent = nullptr);

    void OnSave();
    void OnDelete();
    // Staff of the department chosen (all for "全部").
    void FillStaffCombos();

    // Enter never closes the dialog.
    void accept() override {}

private:
    void BuildControls();
    void Initialise();
    void LoadRecord(const QString &recordId);
    void FillDepartments();
    void Announce(uint16_t code);
    // Built before the wait: the names are asked over the bus.
    QString LogNote();

    WORKER_LIST m_doctors;
    WORKER_LIST m_nurses;
    std::list<TERM_ITEM> m_departments;   // copies: the dictionary's cache may change
    CFirstExamRecord m_record;
    bool m_new;

    QLineEdit *m_patient = nullptr;
    QComboBox *m_department = nullptr;
    QComboBox *m_doctor = nullptr;
    QComboBox *m_nurse = nullptr;
    QLineEdit *m_date = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QPushButton *m_delete = nullptr;
};
