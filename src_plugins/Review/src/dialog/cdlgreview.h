// The revisit record dialog "回访记录": plans a revisit (new, from "新增" or
// prefilled by another module's request) or records its outcome (an existing
// one). On its right it shows the source record the revisit follows.
// Saving writes the review row, announces it and logs it; the list learns of
// it through the announcement.
#pragma once

#include "reviewrecord.h"

#include "bus.h"
#include "gridmgr.h"

#include <QDialog>

class CGridCtrl;
class CTarrow;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTextEdit;
class QWidget;

class CDlgReview : public QDialog {
    Q_OBJECT
public:
    // revisitId empty: a new revisit, prefilled from request when given.
    CDlgReview(PFN_BUS_SEND busSend, const QString &revisitId, const REVIEW_REQUEST *request, QWidget *parent);
    ~CDlgReview() override;

    // Fills the controls; false when the dialog must not open (the revisit
    // is gone, or a new one has no patient).
    bool Prepare();
    int exec() override;

    void OnSave();

private:
    void BuildControls();
    QWidget *BuildStatePanel();
    bool LoadExisting();
    bool TakeCurrentPatient();
    void ShowPatient();
    void FillWorkers(QComboBox *combo, const WORKER_LIST &workers, const QString &selected);
    void FillPhrases(QComboBox *combo, int termClass, const QString &text);
    void ApplyState();
    void ShowSource();
    int ChosenState() const;
    bool TakeChoices(int state);
    void Announce();

    PFN_BUS_SEND m_busSend;
    CReviewRecord m_record;
    bool m_isNew;
    bool m_doctorEditable = true;
    bool m_prepared = false;
    QLineEdit *m_patientLine = nullptr;
    QLineEdit *m_phoneLine = nullptr;
    QDateEdit *m_treatmentDate = nullptr;
    QComboBox *m_doctor = nullptr;
    QDateEdit *m_reviewDate = nullptr;
    QComboBox *m_reviewer = nullptr;
    QRadioButton *m_reached = nullptr;       // "回访成功"
    QRadioButton *m_unreachable = nullptr;   // next try on m_nextDate
    QRadioButton *m_planned = nullptr;
    QRadioButton *m_givenUp = nullptr;
    QDateEdit *m_nextDate = nullptr;
    QComboBox *m_visitcon = nullptr;
    QRadioButton *m_satisfaction[3] = {};
    QComboBox *m_reason = nullptr;
    QTextEdit *m_note = nullptr;
    QWidget *m_detailArea = nullptr;
    QLabel *m_detailLabel = nullptr;
    CGridCtrl *m_detailGrid = nullptr;
    CGridMgr m_detailMgr;
    CTarrow *m_cases = nullptr;
};
