// "查找会员卡": which cards the member-card view lists, by holder, opening
// time, last use, number and card type. On OK the conditions are handed over
// as values; the view's data functions build the statement.
#pragma once

#include "bus.h"
#include "carddata.h"

#include <QDialog>

#include <functional>

class CPindlow;
class CPlanCache;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;

class CDlgQueryCondition : public QDialog {
    Q_OBJECT

public:
    CDlgQueryCondition(PFN_BUS_SEND busSend, CPlanCache &cache, QWidget *parent = nullptr);

    int Run();
    using Runner = std::function<int(CDlgQueryCondition &)>;
    static void SetRunner(Runner runner);

    // What was asked; valid after OK.
    const CardSearch &Search() const { return m_search; }

    void accept() override;
    void ChooseHolder();
    void OnPatientPicked(int controlId, const QString &patientId);

    QRadioButton *HolderRadio(int id) const;
    QCheckBox *RangeCheck(int id) const;
    QDateEdit *Date(int id) const;
    QLineEdit *Code() const { return m_code; }
    QComboBox *Types() const { return m_types; }
    CPindlow *PatientSearch() const { return m_patientSearch; }

private:
    void BuildControls();
    void FillTypes();
    // The holder condition; false (and told) when the choice lacks a patient.
    bool TakeHolder();

    PFN_BUS_SEND m_busSend;
    CPlanCache &m_cache;
    CardSearch m_search;
    QString m_pickedPatientId;
    CPindlow *m_patientSearch = nullptr;
    QLabel *m_currentName = nullptr;
    QLineEdit *m_pickedName = nullptr;
    QLineEdit *m_code = nullptr;
    QComboBox *m_types = nullptr;
};
