// "会员卡余额统计": per card type, the valid and the expired active cards with
// their money, bonus money and consumption, a total row, and the export.
// A modeless window that deletes itself when closed.
#pragma once

#include "bus.h"

#include <QDialog>

#include <memory>

class CGridCtrl;
class CGridMgr;
class CPlanCache;
struct CardTypeTotal;

class CDlgBalance : public QDialog {
    Q_OBJECT

public:
    CDlgBalance(PFN_BUS_SEND busSend, CPlanCache &cache, QWidget *parent = nullptr);
    ~CDlgBalance() override;

    // Rebuilds the header and the rows from the database.
    void Fill();
    void ExportToExcel();
    CGridCtrl *Grid() const { return m_grid; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildHeader();
    // The row of the card type, appended when there is none yet.
    int RowOfType(const QString &typeId);
    void PutTotal(int row, int firstCol, const CardTypeTotal &total);
    void AddSumRow();

    PFN_BUS_SEND m_busSend;
    CPlanCache &m_cache;
    std::unique_ptr<CGridMgr> m_mgr;
    CGridCtrl *m_grid = nullptr;
};
