// Search page "收款员出款查询": the cash-outs of one cashier on one screen
// (only the latest with right 241), and the deletion of the latest one
// (right 239) so that the cashier can cash out again.
#pragma once

#include "chargesearchpages.h"

class CChargeOutRecord;
class CGridCtrl;
class QComboBox;
class QLabel;
class QPushButton;

class CDlgSearchChargeOut : public CChargeSearchPage {
    Q_OBJECT

public:
    explicit CDlgSearchChargeOut(PFN_BUS_SEND busSend, QWidget *parent = nullptr);

    // Never paged: the dispatch lowers the screen number itself.
    void Run(int32_t *page) override;
    void FillOptions() override;
    void DeleteLast();

private:
    void SetUpGrid(CGridCtrl *grid);
    void FillRow(CGridCtrl *grid, int row, CChargeOutRecord &record);

    PFN_BUS_SEND m_busSend;
    QLabel *m_latestOnlyHint;
    QComboBox *m_cashier;
    QPushButton *m_delete;
    WORKER_LIST m_workers;
    QString m_shownCashier;   // whose cash-outs the grid shows
};
