// The head office's summary of several purchase orders: how much of each
// stock item they ask for in all.
#pragma once

#include "storecontext.h"

#include "setupdialog.h"

#include <QStringList>

class CGridCtrl;

class CDlgPurchaseCollect : public CSetupDialog {
    Q_OBJECT

public:
    enum Column { kNumber, kCategory, kName, kSize, kUnit, kTotal };

    CDlgPurchaseCollect(const StoreContext &context, const QStringList &purchaseIds, QWidget *parent = nullptr);

    CGridCtrl *Grid() const { return m_grid; }

protected:
    bool SetupOnce() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    StoreContext m_context;
    QStringList m_ids;
    CGridCtrl *m_grid = nullptr;
};
