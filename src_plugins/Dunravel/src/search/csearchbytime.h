// The search window's page "加工单送件时间查询": the orders sent in a date
// range, a hundred a page, within the user's staff scope, with their fees
// for who may see them. A doctor must be chosen, though the choice does not
// narrow the list.
#pragma once

#include "bus.h"
#include "searchwindowpage.h"

class QComboBox;
class QDateEdit;

class CSearchByTime : public CSearchWindowPage
{
    Q_OBJECT
public:
    explicit CSearchByTime(PFN_BUS_SEND busSend, QWidget *parent = nullptr);

    // The active doctors, none chosen; again each time the page shows.
    void FillDoctors();
    // As CSearchByID::Run.
    void Run(int32_t &pageNumber);

    QDateEdit *From() const { return m_from; }
    QDateEdit *To() const { return m_to; }
    QComboBox *Doctors() const { return m_doctors; }

private:
    PFN_BUS_SEND m_busSend;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QComboBox *m_doctors;
    WORKER_LIST m_workers;
};
