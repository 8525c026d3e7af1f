// The item master: the category tree (edited in place, see
// cdlg_store_code_tree.cpp), the items of the chosen category and the form
// of one item. Every change goes to the database first, then to the shared
// caches, so all stock windows keep working on the same records.
#pragma once

#include "storecache.h"
#include "storecontext.h"
#include "storenetwindow.h"

#include <QDialog>
#include <QIcon>
#include <QList>

#include <functional>

class CGridCtrl;
class CGridMgr;
class CPindlow;
class Nettleby;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStandardItem;
class QTreeWidget;
class QTreeWidgetItem;

class CDlg_Store_Code : public QDialog, public CStoreNetWindow {
    Q_OBJECT

public:
    enum class Place { First, Last, After };

    explicit CDlg_Store_Code(const StoreContext &context, QWidget *parent = nullptr);
    ~CDlg_Store_Code() override;

    int exec() override;
    bool Setup();   // exec runs it
    void OnNetRecord(const NET_RECORD &record, bool echo) override;

    // Image of a category node: top level or deeper, hidden, shown in prescriptions.
    static int CategoryImage(bool topLevel, int state);

    // Tests answer the windows the dialog opens instead of a user.
    using BulkRunner = std::function<bool(int &bShow, int &checkDate)>;
    using ItemRunner = std::function<void(QWidget *parent, const StockItem &item)>;
    static void SetBulkRunner(BulkRunner runner);
    static void SetBatchViewRunner(ItemRunner runner);
    static void SetCheckRunner(ItemRunner runner);

    // Handlers, public for test drivers.
    bool AskSavePending();
    bool OnSave();
    void OnNewItem();
    void OnDeleteItem();
    void OnCheckItem();
    void OnBulkSettings();
    void OnGridRow(int row);
    void OnGridDblClk(int row);
    void OnSearchPicked(const QString &id);
    bool SelectCategoryNode(QTreeWidgetItem *node);   // false when the guard kept the old one

    // Category tree editing.
    QTreeWidgetItem *OnNewCategory();
    bool AcceptLabel(QTreeWidgetItem *node, const QString &text);   // the end of a label edit
    void LabelEditClosed(QTreeWidgetItem *node);                    // accepted or not
    bool OnDeleteCategory(QTreeWidgetItem *node);
    void OnCutCategory(QTreeWidgetItem *node) { m_cutNode = node; }
    bool OnPasteCategory();
    bool OnMoveUp(QTreeWidgetItem *node);
    bool OnMoveDown(QTreeWidgetItem *node);
    bool OnToggleState(QTreeWidgetItem *node, int bit);
    bool DropCategory(QTreeWidgetItem *dragged, QTreeWidgetItem *target);
    bool MoveCategory(QTreeWidgetItem *node, QTreeWidgetItem *newParent, Place place, QTreeWidgetItem *after);
    StockCategory NodeCategory(QTreeWidgetItem *node) const;
    QTreeWidgetItem *FindNode(const QString &categoryId) const;

    QTreeWidget *Tree() const { return m_tree; }
    QTreeWidgetItem *RootNode() const { return m_root; }
    CGridCtrl *Grid() const { return m_grid; }
    Nettleby *CategoryBox() const { return m_categoryBox; }
    CPindlow *Search() const { return m_search; }
    QLineEdit *NameEdit() const { return m_name; }
    QLineEdit *SpellEdit() const { return m_spell; }
    QLineEdit *SizeEdit() const { return m_size; }
    QLineEdit *PriceInEdit() const { return m_priceIn; }
    QLineEdit *PriceOutEdit() const { return m_priceOut; }
    QCheckBox *HiddenCheck() const { return m_hidden; }
    QCheckBox *PriceSameCheck() const { return m_priceSame; }
    QPushButton *SaveButton() const { return m_save; }
    QPushButton *NewButton() const { return m_new; }
    QLabel *QuantityLabel() const { return m_quantity; }
    StockItem CurrentItem() const { return m_current; }
    // Selects the node of the category in the form's box; false when none.
    bool SelectBoxCategory(const QString &categoryId);

protected:
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void BuildLayout();
    static QList<QIcon> CategoryIcons();
    void SetUpTreeEditing();
    void FillTree(QTreeWidgetItem *parent, const QString &parentId);
    void RebuildBox();
    bool FillBox(QStandardItem *parent, const QString &parentId);
    void FillSearch();
    QString SearchRecord(const StockItem &item);
    void ClearForm(bool enable);
    void ShowItem();
    void OnFieldChanged();
    void OnNameChanged();
    void OnPriceInChanged();
    void OnPriceSameClicked();
    int AppendRow(const StockItem &item);
    void WriteRow(int row, const StockItem &item);
    int FindRow(const StockItem &item) const;
    void ListItems(QTreeWidgetItem *node);
    bool SaveItem();
    bool CheckNumbers();
    double EditedNumber(const QLineEdit *edit, const QString &shown, double stored) const;
    void Announce(uint16_t code, const StockItem &item);
    QTreeWidgetItem *AddNode(QTreeWidgetItem *parent, const StockCategory &category, int index);
    bool StoreTreeChange(const std::function<bool()> &write);
    void ShowContextMenu(const QPoint &pos);
    void WritePriceSame();

    StoreContext m_context;
    CStoreNetWindow *m_previousDialog = nullptr;
    bool m_setUp = false;
    bool m_batchMode = false;
    bool m_loaded = false;
    bool m_deleting = false;
    StockItem m_current;
    QTreeWidgetItem *m_root = nullptr;
    QTreeWidgetItem *m_selectedNode = nullptr;
    QTreeWidgetItem *m_cutNode = nullptr;
    QList<QIcon> m_images;

    QTreeWidget *m_tree = nullptr;
    CGridCtrl *m_grid = nullptr;
    CGridMgr *m_gridMgr = nullptr;
    Nettleby *m_categoryBox = nullptr;
    CPindlow *m_search = nullptr;
    QLineEdit *m_name = nullptr, *m_spell = nullptr, *m_number = nullptr, *m_min = nullptr, *m_size = nullptr,
              *m_unit = nullptr, *m_priceIn = nullptr, *m_priceOut = nullptr, *m_plant = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QComboBox *m_howuse = nullptr;
    QRadioButton *m_checkDate = nullptr, *m_noCheckDate = nullptr;
    QCheckBox *m_hidden = nullptr, *m_priceSame = nullptr;
    QLabel *m_quantity = nullptr, *m_value = nullptr;
    QPushButton *m_new = nullptr, *m_delete = nullptr, *m_save = nullptr, *m_check = nullptr, *m_bulk = nullptr;
};
