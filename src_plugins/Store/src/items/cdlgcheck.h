// Stock-taking: the book quantities of items or batches beside the counted
// ones; saving writes each difference to the ledger as a type-5 line. The
// window is modeless and frees itself, so several may be open at once.
#pragma once

#include "cdlgstoredetail.h"
#include "storecache.h"
#include "storecontext.h"
#include "storeitemdata.h"

#include <QDialog>

#include <functional>

class CGridCtrl;
class CGridMgr;
class CPindlow;
class Nettleby;
class QComboBox;
class QPushButton;
class QStandardItem;
struct STOCK_COUNT_ROW;

class CDlgCheck : public QDialog {
    Q_OBJECT

public:
    // Batch mode: columns of the row's values.
    enum BatchColumn { kItem, kCategory, kBatch, kBrand, kSize, kUnit, kQuantity, kInPrice, kOutPrice, kAverage, kDate,
                       kValid, kSrcBatch, kProducer, kRegist, kLicence, kBatchColumns };
    // Item mode.
    enum ItemColumn { kItemName, kItemCategory, kItemSize, kItemUnit, kItemQuantity, kItemInPrice, kItemOutPrice,
                      kItemAverage, kItemPlant, kItemColumns };

    CDlgCheck(const StoreContext &context, const StockItem &item, QWidget *parent = nullptr);
    ~CDlgCheck() override;

    // Made and shown restored; it frees itself when closed.
    static CDlgCheck *Open(const StoreContext &context, const StockItem &item, QWidget *parent);
    // The details form of a row; tests answer it instead of a user.
    using FormRunner = std::function<int(CDlgStoreDetail &form)>;
    static void SetFormRunner(FormRunner runner);

    void Setup();
    void Refill();
    void ListItem(const StockItem &item);
    void OnCellEdited(int row, int col);
    void OnDetails();
    bool SaveCounts();
    void OnSave();
    bool AskSavePending();

    bool BatchMode() const { return m_batchMode; }
    CGridCtrl *Grid() const { return m_grid; }
    Nettleby *CategoryBox() const { return m_categoryBox; }
    QComboBox *Condition() const { return m_condition; }
    QPushButton *SaveButton() const { return m_save; }
    QPushButton *DetailsButton() const { return m_details; }
    CPindlow *Search() const { return m_search; }
    int QuantityColumn() const { return m_batchMode ? int(kQuantity) : int(kItemQuantity); }

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void BuildLayout();
    void FillBox(QStandardItem *parent, const QString &parentId);
    void FillSearch();
    void AppendBatchRow(const StockBatch &batch);
    void AppendItemRow(const StockItem &item);
    void SetHidden(int row, const QString &first, const QString &itemId, double book, const QString &card);
    bool FillBatchRows(int condition, const QString &categoryIds);
    STOCK_COUNT_ROW ReadRow(int row);
    QList<int> NumberColumns() const;
    bool CheckNumbers();
    bool NotANumber(int row, int col) const;

    StoreContext m_context;
    StockItem m_item;
    bool m_batchMode = false;
    CGridCtrl *m_grid = nullptr;
    CGridMgr *m_gridMgr = nullptr;
    Nettleby *m_categoryBox = nullptr;
    QComboBox *m_condition = nullptr;
    CPindlow *m_search = nullptr;
    QPushButton *m_save = nullptr, *m_details = nullptr;
};
