// "结算操作": the settlement state and the settler (a user whose role holds
// the settlement right) for the orders selected in "加工费结算".
#pragma once

#include "bus.h"

#include <QDialog>

class QComboBox;

class CDlgClearSelect : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgClearSelect(PFN_BUS_SEND busSend, QWidget *parent = nullptr);

    // Valid after the dialog was accepted.
    int State() const { return m_state; }
    const WORKER_ITEM *Settler() const { return m_settler; }

    QComboBox *States() const { return m_states; }
    QComboBox *Settlers() const { return m_settlers; }

    void accept() override;

private:
    WORKER_LIST m_workers;
    QComboBox *m_states;
    QComboBox *m_settlers;
    int m_state = -1;
    const WORKER_ITEM *m_settler = nullptr;
};
