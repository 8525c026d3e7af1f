// "折扣方案设置": the card types and promotions in a tree, one plan's form and
// its special discounts. Edits work on copies; the plan store writes them in
// one transaction and the caches take them after the commit.
#pragma once

#include "bus.h"
#include "plancache.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class CGridCtrl;
class CGridMgr;
class CPlanStore;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

class CDlgDiscount : public QDialog {
    Q_OBJECT

public:
    CDlgDiscount(PFN_BUS_SEND busSend, CPlanCache &cache, QWidget *parent = nullptr);
    ~CDlgDiscount() override;

    int Run();
    // Tests and the clinic day answer the modal run themselves.
    using Runner = std::function<int(CDlgDiscount &)>;
    static void SetRunner(Runner runner);

    // The user's actions.
    void SelectPlan(const QString &planId);   // the tree node of that plan; empty: none
    void NewPlan();                           // "新增方案"
    bool Save();                              // "保存方案"
    void DeletePlan();                        // "删除方案"
    void AddItem();                           // "新增特殊折扣"
    void EditItem(int row);                   // a grid row's double click
    void DeleteItem(int row);                 // "删除特殊折扣"

    QTreeWidget *Tree() const { return m_tree; }
    CGridCtrl *Grid() const { return m_grid; }

    // The eight pictures of the tree, 16 × 16.
    static QPixmap TreeImage(int index);

protected:
    void reject() override;

private:
    struct ItemRow {
        DiscountItemEntry record;   // an edited copy; no id until saved
        bool changed = false;
    };

    void BuildControls();
    void BuildForm(class QGridLayout *form);
    void FillTree();
    QTreeWidgetItem *AddPlanNode(QTreeWidgetItem *parent, CMembercatRecord &plan);
    void ShowPlanNode(QTreeWidgetItem *node, CMembercatRecord &plan);
    void OnCurrentNodeChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void ShowPlan(const PlanEntry &plan);
    void ResetForm(bool enable);
    void SetReadOnly(bool readOnly);
    void ApplyKind(bool promotion);
    bool AskUnsaved();
    void SetRowTexts(int row, CDiscountItemRecord &item);
    void AppendRow(const DiscountItemEntry &record, bool changed);
    bool MarkDuplicates();
    bool ReadForm(CMembercatRecord &plan, bool isNew);
    void OnSaved(const PlanEntry &plan, bool isNew);
    void Modified();

    PFN_BUS_SEND m_busSend;
    CPlanCache &m_cache;
    std::unique_ptr<CPlanStore> m_store;
    std::unique_ptr<CGridMgr> m_mgr;
    QString m_planId;   // the plan shown; empty for none or a new one
    bool m_isNew = true;
    bool m_isHeadOffice = false;
    bool m_filling = false;
    std::vector<ItemRow> m_rows;   // grid row r is m_rows[r - 1]

    QTreeWidget *m_tree = nullptr;
    QLineEdit *m_name = nullptr, *m_feeRatio = nullptr, *m_pointRatio = nullptr, *m_times = nullptr,
              *m_usedTimes = nullptr, *m_max = nullptr;
    QCheckBox *m_active = nullptr, *m_round = nullptr;
    QRadioButton *m_card = nullptr, *m_promotion = nullptr;
    QDateEdit *m_start = nullptr, *m_end = nullptr;
    QPushButton *m_addItem = nullptr, *m_deleteItem = nullptr, *m_save = nullptr, *m_deletePlan = nullptr,
                *m_newPlan = nullptr;
    CGridCtrl *m_grid = nullptr;
};
