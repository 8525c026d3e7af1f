// "收费标准设置": the price list of the local branch, or at the head office
// of the branch chosen. The charge-category tree and the finance categories
// on the left, the standards of the chosen one on the right, with adding,
// editing, deleting, reordering, batch updates, rights, Excel export and
// import; and the upkeep of the categories (cdlgstandardcategories.cpp).
// Grid rows keep a standard's id and branch, never a cached record: the
// standards cache holds one branch and reloads when another is asked for.
#pragma once

#include <QDialog>
#include <QMap>

#include <cstdint>
#include <functional>
#include <vector>

class CCategoryRecord;
class CChargeModule;
class CGridCtrl;
class CGridMgr;
class CStandardRecord;
class QMenu;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;
struct NM_GRIDVIEW;

class CDlgStandard : public QDialog
{
    Q_OBJECT
public:
    // Item data of a row's name cell.
    static constexpr intptr_t kStoppedRow = 0;
    static constexpr intptr_t kActiveRow = 2;
    // Commands of the category menu.
    enum CategoryCommand { kNewCategory = 32771, kDeleteCategory = 32772, kMoveUp = 32773, kMoveDown = 32774,
                           kQuickCharge = 32775, kRename = 32776, kRegistrationFee = 32777 };

    explicit CDlgStandard(CChargeModule &module, QWidget *parent = nullptr);
    ~CDlgStandard() override;

    int DoModal();
    void OnInitDialog();

    // Standards.
    void LoadStandards();
    // Row -1 appends a row.
    void FillStandardRow(CStandardRecord *record, int row);
    void SwapStandardRows(int a, int b);
    void OnNewStandard();
    void OnEditStandard(int row);
    void OnDeleteStandards();
    void OnMove(bool up);
    void OnBatchUpdate();
    void OnShowStopped(bool on);
    void OnTabChanged(int tab);
    // The branch of the combo's entry (0 "总部").
    void OnBranchChanged(int index);
    void OnRights();
    // The branch shown: "" the local price list.
    const QString &Section() const { return m_section; }

    // Categories.
    void LoadCategoryTree(QTreeWidgetItem *parent, const QString &parentId);
    void AddFinanceRow(CCategoryRecord *category);
    void OnNewTopCategory();
    void OnDeleteCategory(bool fromMenu);
    void OnNewSubcategory();
    void OnLabelEdited(QTreeWidgetItem *item);
    void MoveCategory(QTreeWidgetItem *item, QTreeWidgetItem *newParent, QTreeWidgetItem *after);
    void SetCategoryType(int type);
    // The menu for an item; nullptr for none. The caller owns it.
    QMenu *CategoryMenu(QTreeWidgetItem *item);
    void RunCategoryCommand(int command);

    QTreeWidget *Tree() const { return m_tree; }
    CGridCtrl *Grid() const { return m_grid; }
    CGridCtrl *FinanceGrid() const { return m_finance; }
    QWidget *Control(int id) const { return m_controls.value(id); }
    static CCategoryRecord *CategoryOf(QTreeWidgetItem *item);

private:
    void BuildControls();
    void CreateGrids();
    void BuildColumns();
    void RebuildTree();
    void RefillFinance();
    void AppendIfShown(CStandardRecord *record, const QString &filter);
    void FillBranches();
    QList<CStandardRecord *> &Shown();
    CStandardRecord *RowRecord(int row);         // nullptr for a stopped or removed row
    CStandardRecord *ReadRowRecord(int row);     // the cached record or a new detached one
    void DropTemporary(CStandardRecord *record);
    void ForgetStandard(CStandardRecord *record);
    void DeleteFinanceCategory();
    void DeleteTreeCategory(bool fromMenu);
    void DeleteCategoryRecord(CCategoryRecord *record);
    QTreeWidgetItem *NewCategoryItem(CCategoryRecord *category, QTreeWidgetItem *parent, int index = -1);
    void ShowCategoryMenu(const QPoint &at);

    struct Column {
        QString header;
        int width;
        unsigned format;
        std::function<QString(CStandardRecord &)> text;
    };
    CChargeModule &m_module;
    QMap<int, QWidget *> m_controls;
    QTabBar *m_tabs = nullptr;
    QTreeWidget *m_tree = nullptr;
    CGridCtrl *m_grid = nullptr;
    CGridMgr *m_gridMgr = nullptr;
    CGridCtrl *m_finance = nullptr;
    CGridMgr *m_financeMgr = nullptr;
    std::vector<Column> m_columns;
    bool m_quiet = false;   // tree texts being set by the program
    bool m_headOffice = false;
    QString m_section;
};
