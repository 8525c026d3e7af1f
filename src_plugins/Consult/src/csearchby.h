// The combined search window's page "咨询记录查询": consultations of a date
// range by doctor, consulter and outcome into the window's result grid, one
// hundred a page, the patients' mobiles only for a user who may see them.
#pragma once

#include "bus.h"
#include "searchwindowpage.h"

class QComboBox;
class QDateEdit;

class CSearchBy : public CSearchWindowPage {
    Q_OBJECT
public:
    explicit CSearchBy(PFN_BUS_SEND busSend, QWidget *parent = nullptr);

    // The worker and outcome lists, fetched again each time the page shows
    // (the page is made before the staff module answers).
    void FillLists();
    // Page pageNumber (from 0) into the search window's grid; fewer than a
    // page of rows takes one off the number, so no next page is offered.
    void Run(int32_t &pageNumber);

    QDateEdit *From() const { return m_from; }
    QDateEdit *To() const { return m_to; }
    QComboBox *Doctors() const { return m_doctor; }
    QComboBox *Consulters() const { return m_consulter; }
    QComboBox *Outcomes() const { return m_outcome; }

private:
    void FillWorkers(QComboBox *box, int mask);

    PFN_BUS_SEND m_busSend;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QComboBox *m_doctor;
    QComboBox *m_consulter;
    QComboBox *m_outcome;
};
