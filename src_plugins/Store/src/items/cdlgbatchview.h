// The batches of one item, after its totals were recomputed from the
// ledger; a double click opens a batch's history where one is offered.
#pragma once

#include "storecache.h"
#include "storecontext.h"

#include <QDialog>

#include <functional>

class CGridCtrl;
class CGridMgr;
class QCheckBox;
class QLabel;

class CDlgBatchView : public QDialog {
    Q_OBJECT

public:
    // For the stock windows of the loaded module.
    CDlgBatchView(QWidget *parent, const QString &itemId);
    CDlgBatchView(const StoreContext &context, const QString &itemId, QWidget *parent = nullptr);
    ~CDlgBatchView() override;

    void FillBatches();
    void OnRowDblClk(int row);

    CGridCtrl *Grid() const { return m_grid; }
    QCheckBox *ShowAll() const { return m_showAll; }
    QLabel *QuantityLabel() const { return m_quantity; }

private:
    void Setup();

    PFN_BUS_SEND m_busSend = nullptr;
    CStoreCache *m_cache = nullptr;
    StockItem m_item;
    CGridCtrl *m_grid = nullptr;
    CGridMgr *m_gridMgr = nullptr;
    QCheckBox *m_showAll = nullptr;
    QLabel *m_name = nullptr, *m_category = nullptr, *m_quantity = nullptr;
};
