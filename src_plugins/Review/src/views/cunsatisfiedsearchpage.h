// The combined search window's page "不满意回访记录查询": the dissatisfied
// revisits of a review date range into the window's result grid, one row
// per revisit and a total of persons.
#pragma once

#include "bus.h"
#include "searchwindowpage.h"

class QDateEdit;

class CUnsatisfiedSearchPage : public CSearchWindowPage {
    Q_OBJECT
public:
    explicit CUnsatisfiedSearchPage(PFN_BUS_SEND busSend, QWidget *parent = nullptr);

    // Fills the search window's grid; nothing without one or with an invalid date.
    void Run();

    QDateEdit *From() const { return m_from; }
    QDateEdit *To() const { return m_to; }

private:
    PFN_BUS_SEND m_busSend;
    QDateEdit *m_from;
    QDateEdit *m_to;
};
