// Every ledger line of one item (or of one batch of it in batch mode), in
// date order, with the stock after each line. Read only; the grid can be
// exported and printed.
#pragma once

#include "bus.h"

#include <QDialog>

class CGridCtrl;
class CStoreCache;

class CDlgHistory : public QDialog {
    Q_OBJECT

public:
    // The item's own size and unit are shown.
    CDlgHistory(PFN_BUS_SEND busSend, CStoreCache &cache, const QString &itemId, QWidget *parent = nullptr);
    // One batch of the item, as the batch lists show it.
    CDlgHistory(PFN_BUS_SEND busSend, CStoreCache &cache, const QString &itemId, const QString &batch,
                const QString &brand, const QString &size, const QString &unit, QWidget *parent = nullptr);

    CGridCtrl *Grid() const { return m_grid; }

private:
    void Fill();

    PFN_BUS_SEND m_busSend;
    QString m_itemId, m_batch;
    bool m_batchMode = false;
    CGridCtrl *m_grid = nullptr;
};
