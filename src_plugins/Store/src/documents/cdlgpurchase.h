// The purchase order editor: the stock items listed (all, a category, the
// ones below their minimum stock, or one found by quick search) with a
// price, a quantity and a note to type into the rows of the items to buy.
// Saving writes the order and one line per changed row.
#pragma once

#include "purchasedata.h"
#include "purchaselines.h"
#include "purchaserecord.h"
#include "storecache.h"
#include "storecontext.h"

#include "setupdialog.h"

class CGridCtrl;
class CPindlow;
class Nettleby;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QStandardItem;

class CDlgPurchase : public CSetupDialog {
    Q_OBJECT

public:
    enum Column { kNumber, kCategory, kName, kSize, kUnit, kMin, kStock, kPrice, kQuantity, kAmount, kNote };
    static constexpr PurchaseLines::Columns kLines{kCategory, kNumber, kCategory, kName, kSize, kUnit, kPrice, kQuantity, kAmount, kNote};

    // purchaseId null or empty: a new order.
    CDlgPurchase(const StoreContext &context, const char *purchaseId, QWidget *parent = nullptr);

    // exec(): Accepted only through OK (after the question on unsaved edits).
    // The order as stored, for the list.
    CPurchaseRecord &Order() { return m_order; }

    // Handlers, public for test drivers.
    void FillItems(const QString &itemId = QString());
    void OnFilterChanged(const QString &itemId = QString());
    void OnCellEdited(int row, int col);
    bool AskSave();
    bool Save();

    // For test drivers: the controls as the user reaches them.
    CGridCtrl *Grid() const { return m_grid; }
    Nettleby *Categories() const { return m_categories; }
    QCheckBox *LowStockOnly() const { return m_lowStock; }
    CPindlow *Search() const { return m_search; }
    QLineEdit *Note() const { return m_note; }
    QPushButton *SaveButton() const { return m_save; }

public slots:
    void accept() override;
    void done(int result) override;

protected:
    bool SetupOnce() override;

private:
    void BuildLayout();
    void FillCategoryTree(QStandardItem *parent, const QString &parentId);
    void AddItemRow(const StockItem &item);
    void ShowStoredLines();
    void LogSave(const char *oper);

    StoreContext m_context;
    CPurchaseRecord m_order;
    bool m_isNew;
    bool m_loading = true;
    QStringList m_categoryIds;   // item data n of the category box: m_categoryIds[n - 1]
    CGridCtrl *m_grid = nullptr;
    Nettleby *m_categories = nullptr;
    CPindlow *m_search = nullptr;
    QCheckBox *m_lowStock = nullptr;
    QLineEdit *m_note = nullptr;
    QPushButton *m_save = nullptr;
};
