// The requisition editor: a staff member's request for goods from the store,
// written new or changed while it waits for review. Items are picked from
// the category tree's list, a fuzzy query or the quick search; each pick is
// a line whose unit and quantity stay editable.
#pragma once

#include "requisitionlines.h"
#include "requisitionrecord.h"
#include "storecache.h"
#include "storecontext.h"

#include "setupdialog.h"
#include <QList>
#include <QStringList>

class CGridCtrl;
class CPindlow;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

class CDlgRequisition : public CSetupDialog {
    Q_OBJECT

public:
    using enum RequisitionLines::Column;

    // requisitionId null or empty: a new requisition.
    CDlgRequisition(const StoreContext &context, const char *requisitionId, QWidget *parent = nullptr);

    // Handlers, public for test drivers.
    void OnCategoryChanged();
    void OnFuzzyQuery();
    void OnItemDblClk(int row);
    void OnItemPicked(const QString &itemId);
    void OnLineEdited(int row, int col);
    void OnRemoveLine();
    void RecomputeTotal();
    // Saves and closes; false (the dialog stays) when refused or failed.
    bool OnSave();

    // For test drivers: the controls as the user reaches them.
    CGridCtrl *LineGrid() const { return m_lineGrid; }
    CGridCtrl *ItemGrid() const { return m_itemGrid; }
    QTreeWidget *Tree() const { return m_tree; }
    CPindlow *Search() const { return m_search; }
    QLabel *ItemCaption() const { return m_caption; }
    QComboBox *Claimant() const { return m_claimant; }
    QLineEdit *Number() const { return m_number; }
    QLineEdit *Total() const { return m_total; }
    QDateTimeEdit *Date() const { return m_date; }
    QLabel *Checker() const { return m_checker; }
    QLabel *CheckTime() const { return m_checkTime; }
    QLineEdit *Note() const { return m_note; }
    const QStringList &RemovedLineIds() const { return m_removedLineIds; }

protected:
    bool SetupOnce() override;

private:
    void BuildLayout();
    void FillCategoryTree(QTreeWidgetItem *parent, const QString &parentId);
    bool LoadRequisition();
    void FillClaimants();
    void SetItemColumns();
    void AddItemRow(const StockItem &item);
    void AddLine(const StockItem &item);

    StoreContext m_context;
    CGridCtrl *m_lineGrid = nullptr;
    CGridCtrl *m_itemGrid = nullptr;
    CPindlow *m_search = nullptr;
    CRequisitionRecord m_record;
    QStringList m_removedLineIds;
    WORKER_LIST m_claimants;
    bool m_isNew;
    QList<StockItem> m_itemRows;   // per item grid data row

    QTreeWidget *m_tree = nullptr;
    QLabel *m_caption = nullptr;
    QComboBox *m_claimant = nullptr;
    QLineEdit *m_number = nullptr;
    QLineEdit *m_total = nullptr;
    QDateTimeEdit *m_date = nullptr;
    QLabel *m_checker = nullptr;
    QLabel *m_checkTime = nullptr;
    QLineEdit *m_note = nullptr;
};
