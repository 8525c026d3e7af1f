// The search window's page "加工所单号查询": orders whose lab order number
// contains the text typed, a hundred a page, within the user's staff scope.
#pragma once

#include "bus.h"
#include "searchwindowpage.h"

class QLineEdit;

class CSearchByID : public CSearchWindowPage
{
    Q_OBJECT
public:
    explicit CSearchByID(PFN_BUS_SEND busSend, QWidget *parent = nullptr);

    // Page pageNumber (from 0) into the search window's grid; the number
    // goes down by one when this was the last page.
    void Run(int32_t &pageNumber);

    QLineEdit *Number() const { return m_number; }

private:
    PFN_BUS_SEND m_busSend;
    QLineEdit *m_number;
};
