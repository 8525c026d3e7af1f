// Set-up, form and item handling of the item master; the category tree's
// editing is in cdlg_store_code_tree.cpp.
#include "cdlg_store_code.h"

#include "cdlgbatch.h"
#include "cdlgbatchview.h"
#include "cdlgcheck.h"
#include "checkright.h"
#include "columnlimits.h"
#include "configxml.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "listgrid.h"
#include "messagebox.h"
#include "nettleby.h"
#include "olbrecht.h"
#include "pindlow.h"
#include "savewait.h"
#include "storeformat.h"
#include "storeitemdata.h"
#include "storenetrecords.h"
#include "systemtexts.h"
#include "trace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

#include <cstring>

namespace {

constexpr int kStoreCodeUsageTermClass = 23;
// Each deletion needs right 422; 423 is asked for as well when the item, or in batch mode one of
// its batches, still has stock.
constexpr int kRightDeleteItem = 422;
constexpr int kRightDeleteStocked = 423;
constexpr int kRightStockTaking = 435;
// A quantity up to and including this counts as no stock, so a rounding remainder does not block a
// deletion: 0.005 passes as empty, 0.02 counts as stock.
constexpr double kStockLimit = 0.01;
const char kBoxRoot[] = "选择类别...";
const char kCaption[] = "库存管理 >> 物品设置";

// The order fixes the column numbers used elsewhere: WriteRow fills 0 to 5, OnNetRecord rewrites
// the quantity in 4 and OnBulkSettings the status in 5. Moving a column means changing all three.
const ListGridColumn kStoreCodeColumns[] = {{"名称", 135}, {"编号", 50}, {"类别", 65}, {"规格", 80}, {"库存量", 60}, {"状态", 40}};

CDlg_Store_Code::BulkRunner g_bulkRunner;
CDlg_Store_Code::ItemRunner g_batchViewRunner;
CDlg_Store_Code::ItemRunner g_checkRunner;

// The value stays empty when nothing fills it in, and toInt() of an empty string is 0, so a
// setting without a value reads as off for the callers here.
QString StoreCodeParameter(PFN_BUS_SEND busSend, const char *name)
{
    QString value;
    BusSend<PM_SETTING_GET>(busSend, name, &value);
    return value;
}

} // namespace

void CDlg_Store_Code::SetBulkRunner(BulkRunner runner) { g_bulkRunner = std::move(runner); }
void CDlg_Store_Code::SetBatchViewRunner(ItemRunner runner) { g_batchViewRunner = std::move(runner); }
void CDlg_Store_Code::SetCheckRunner(ItemRunner runner) { g_checkRunner = std::move(runner); }

CDlg_Store_Code::CDlg_Store_Code(const StoreContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    BuildLayout();
}

CDlg_Store_Code::~CDlg_Store_Code()
{
    // A stock operation dialog that opened the master hears the records again.
    if (m_context.openDialog && *m_context.openDialog == this)
        *m_context.openDialog = m_previousDialog;
    // Without Setup the check box does not hold the configured state, and writing it could
    // overwrite the user's choice. It can still be read here because Qt deletes child widgets
    // later, in the base class destructor.
    if (m_setUp)
        WritePriceSame();
    delete m_gridMgr;
}

void CDlg_Store_Code::BuildLayout()
{
    setWindowTitle(QString::fromUtf8(kCaption));
    resize(1100, 600);
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setFixedWidth(200);
    // One row and six columns, with row 0 as the header, so item rows start at 1 and GetRowCount()
    // is one more than the number of items.
    m_grid = new CGridCtrl(1, 6, 1, 0);
    m_grid->setParent(this);
    m_categoryBox = new Nettleby(this);
    m_categoryBox->SubclassDlgItem(1062, this);
    m_search = new CPindlow(this);
    m_name = new QLineEdit(this);
    m_spell = new QLineEdit(this);
    m_number = new QLineEdit(this);
    m_min = new QLineEdit(this);
    m_size = new QLineEdit(this);
    m_unit = new QLineEdit(this);
    m_priceIn = new QLineEdit(this);
    m_priceOut = new QLineEdit(this);
    m_plant = new QLineEdit(this);
    for (QLineEdit *edit : {m_min, m_priceIn, m_priceOut})
        StoreFormat::AcceptNumbers(edit, 0);
    CColumnLimits::Apply(m_context.busSend, QStringLiteral("rescode"),
                         {std::pair{m_name, "name"}, std::pair{m_spell, "spell"}, std::pair{m_number, "sNumber"},
                          std::pair{m_size, "size"}, std::pair{m_unit, "unit"}, std::pair{m_plant, "plant"}});
    m_note = new QPlainTextEdit(this);
    m_note->setFixedHeight(50);
    m_howuse = new QComboBox(this);
    m_howuse->setEditable(true);
    CColumnLimits::Apply(m_context.busSend, QStringLiteral("rescode"), {std::pair{m_howuse->lineEdit(), "howuse"}});
    m_checkDate = new QRadioButton(QStringLiteral("有有效期设置"), this);
    m_noCheckDate = new QRadioButton(QStringLiteral("无有效期设置"), this);
    m_hidden = new QCheckBox(QStringLiteral("设置为隐藏"), this);
    m_priceSame = new QCheckBox(QStringLiteral("与入库单价相同"), this);
    m_quantity = new QLabel(this);
    m_value = new QLabel(this);
    m_new = new QPushButton(QStringLiteral("新 增"), this);
    m_delete = new QPushButton(QStringLiteral("删 除"), this);
    m_save = new QPushButton(QStringLiteral("保 存"), this);
    auto *close = new QPushButton(QStringLiteral("退 出"), this);
    m_check = new QPushButton(QStringLiteral("盘点该物品"), this);
    m_bulk = new QPushButton(QStringLiteral("批量修改"), this);
    // Push buttons in a QDialog are auto-default, so Enter in a field would click one of them;
    // keyPressEvent deals with the Enter key that reaches the dialog.
    for (QPushButton *button : {m_new, m_delete, m_save, close, m_check, m_bulk})
        button->setAutoDefault(false);

    auto *form = new QGridLayout;
    int row = 0;
    // Places caption, field and optional hint in columns 0 to 2 and moves on a row. Rows put
    // together by hand below must advance row themselves, in their last addWidget.
    const auto add = [&](const char *caption, QWidget *field, const char *hint = nullptr) {
        form->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
        form->addWidget(field, row, 1);
        if (hint)
            form->addWidget(new QLabel(QString::fromUtf8(hint), this), row, 2);
        ++row;
    };
    add("名称", m_name);
    add("拼音码", m_spell);
    add("编号", m_number, "(可以不填)");
    add("分类", m_categoryBox);
    add("最小库存量", m_min, "（库存量低于该值将提醒）");
    add("规格", m_size);
    add("单位", m_unit);
    add("入库单价", m_priceIn);
    add("出库单价", m_priceOut);
    form->addWidget(m_priceSame, row++, 1);
    add("生产厂商", m_plant);
    add("备注", m_note);
    add("默认用法用量", m_howuse);
    form->addWidget(m_checkDate, row, 0);
    form->addWidget(m_noCheckDate, row, 1);
    form->addWidget(m_hidden, row++, 2);
    add("当前库存量", m_quantity);
    form->addWidget(new QLabel(QStringLiteral("库存金额"), this), row, 0);
    form->addWidget(m_value, row, 1);
    form->addWidget(new QLabel(QStringLiteral("元"), this), row++, 2);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {m_new, m_delete, m_save, m_check, m_bulk, close})
        buttons->addWidget(button);
    auto *formPanel = new QWidget(this);
    // As wide as its captions, hints and buttons need: a fixed width put "元" over its field.
    formPanel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *right = new QVBoxLayout(formPanel);
    right->setContentsMargins(0, 0, 0, 0);
    right->addLayout(form);
    right->addStretch();
    right->addLayout(buttons);

    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("库存分类"), this));
    left->addWidget(m_tree, 1);
    auto *middle = new QVBoxLayout;
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("快捷查询"), this));
    searchRow->addWidget(m_search);
    searchRow->addStretch();
    middle->addLayout(searchRow);
    middle->addWidget(m_grid, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(middle, 1);
    layout->addWidget(formPanel);

    connect(close, &QPushButton::clicked, this, &CDlg_Store_Code::reject);
    connect(m_new, &QPushButton::clicked, this, &CDlg_Store_Code::OnNewItem);
    connect(m_delete, &QPushButton::clicked, this, &CDlg_Store_Code::OnDeleteItem);
    connect(m_save, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(m_check, &QPushButton::clicked, this, &CDlg_Store_Code::OnCheckItem);
    connect(m_bulk, &QPushButton::clicked, this, &CDlg_Store_Code::OnBulkSettings);
    connect(m_name, &QLineEdit::textChanged, this, &CDlg_Store_Code::OnNameChanged);
    // textChanged also fires when code sets the text, so these slots run while ShowItem and
    // ClearForm fill the form; m_loaded tells that apart from typing.
    for (QLineEdit *edit : {m_spell, m_number, m_min, m_size, m_unit, m_priceOut, m_plant})
        connect(edit, &QLineEdit::textChanged, this, &CDlg_Store_Code::OnFieldChanged);
    connect(m_priceIn, &QLineEdit::textChanged, this, &CDlg_Store_Code::OnPriceInChanged);
    connect(m_note, &QPlainTextEdit::textChanged, this, &CDlg_Store_Code::OnFieldChanged);
    connect(m_howuse, &QComboBox::currentTextChanged, this, &CDlg_Store_Code::OnFieldChanged);
    connect(m_categoryBox, &Nettleby::notify, this, &CDlg_Store_Code::OnFieldChanged);
    // Unlike toggled, clicked is not sent by setChecked(), so ClearForm and ShowItem can set these
    // buttons without marking the form as changed.
    for (QAbstractButton *button : std::initializer_list<QAbstractButton *>{m_checkDate, m_noCheckDate, m_hidden})
        connect(button, &QAbstractButton::clicked, this, &CDlg_Store_Code::OnFieldChanged);
    connect(m_priceSame, &QCheckBox::clicked, this, &CDlg_Store_Code::OnPriceSameClicked);
    connect(m_search, &CPindlow::pindlowSelect, this, [this](int, const QString &id) { OnSearchPicked(id); });
    connect(m_grid, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        if (nm.code == GVN_SELCHANGED)
            OnGridRow(nm.iRow);
        else if (nm.code == NM_DBLCLK)
            OnGridDblClk(nm.iRow);
    });
}

int CDlg_Store_Code::exec()
{
    if (!m_setUp && !Setup())
        return 0;
    return QDialog::exec();
}

// Loads what the widgets show, in an order that counts: the price option and batch mode are read
// before ClearForm, which uses both to choose the enabled and checked widgets. ClearForm also
// removes the text that an editable combo box takes from its first added entry.
bool CDlg_Store_Code::Setup()
{
    m_setUp = true;
    const PFN_BUS_SEND busSend = m_context.busSend;
    TERM_LIST terms;
    BusSend<PM_TERM_LIST>(busSend, kStoreCodeUsageTermClass, &terms);
    for (const TERM_ITEM *term : terms)
        m_howuse->addItem(term->name);
    m_howuse->model()->sort(0);

    m_images = CategoryIcons();
    m_root = new QTreeWidgetItem(m_tree, QStringList{QStringLiteral("所有类别")});
    m_root->setIcon(0, m_images.value(0));
    m_root->setFlags(m_root->flags() & ~Qt::ItemIsDragEnabled);
    FillTree(m_root, QString());
    m_root->setExpanded(true);
    SetUpTreeEditing();

    m_gridMgr = new CGridMgr;
    ListGrid::Setup(m_grid, m_gridMgr, kStoreCodeColumns);
    m_grid->SetSingleRowSelection(false);
    m_grid->SetHeaderSort(true);
    m_grid->SetDefCellHeight(23);

    RebuildBox();
    FillSearch();
    m_new->setEnabled(false);
    // openDialog points at the caller's slot for the dialog that hears stock records. The former
    // entry is kept so that OnNetRecord can pass records on and the destructor can put it back.
    if (m_context.openDialog) {
        m_previousDialog = *m_context.openDialog;
        *m_context.openDialog = this;
    }
    QString priceSame;
    if (ReadConfigValue(QStringLiteral("Store"), QStringLiteral("PriceSame"), priceSame))
        m_priceSame->setChecked(priceSame.toInt() != 0);
    m_batchMode = StoreCodeParameter(busSend, "StoreBatchMode").toInt() != 0;
    ClearForm(false);
    return true;
}

// Writes when the stored value is absent or differs, so an unchanged option leaves the
// configuration alone. A failed write is traced and nothing more.
void CDlg_Store_Code::WritePriceSame()
{
    const QString value = QString::number(m_priceSame->isChecked() ? 1 : 0);
    QString stored;
    if (ReadConfigValue(QStringLiteral("Store"), QStringLiteral("PriceSame"), stored) && stored == value)
        return;
    if (!WriteConfigValues(QStringLiteral("Store"), {{QStringLiteral("PriceSame"), value}}))
        Trace("xmlopt.IsInitialComSuccess() not success!\n");
}

// Works depth-first: for each category whose parent is parentId it adds a node, then recurses with
// that category's id. An empty parentId gives the top level.
void CDlg_Store_Code::FillTree(QTreeWidgetItem *parent, const QString &parentId)
{
    for (const StockCategory &category : m_context.cache.GetCategoryCache(true)) {
        if (category->GetParent() != parentId)
            continue;
        QTreeWidgetItem *node = AddNode(parent, category, -1);
        // A category that is its own parent would be found again by its own recursion without end.
        // The return ends this level, while the callers go on with their remaining categories.
        if (category->GetId() == parentId) {
            ShowMessageBox(QStringLiteral("物品类别数据有异常，不能完全加载!"), windowTitle());
            return;
        }
        FillTree(node, category->GetId());
    }
}

// Built from the category cache below a root without data; names are
// inserted as they are, so a "/" in one is only a character.
void CDlg_Store_Code::RebuildBox()
{
    m_categoryBox->ResetContent();
    NettlebyDropList *tree = m_categoryBox->GetTree();
    QStandardItem *root = tree->InsertItem(QString::fromUtf8(kBoxRoot));
    if (FillBox(root, QString()))
        tree->Expand(root);
    if (m_current)
        SelectBoxCategory(m_current->GetClass());
}

bool CDlg_Store_Code::FillBox(QStandardItem *parent, const QString &parentId)
{
    NettlebyDropList *tree = m_categoryBox->GetTree();
    for (const StockCategory &category : m_context.cache.GetCategoryCache(true)) {
        if (category->GetParent() != parentId)
            continue;
        QStandardItem *node = tree->InsertItem(category->GetName(), parent);
        // The node keeps a bare pointer to the cached record, which SaveItem dereferences, so the
        // box must be rebuilt when the cache replaces its categories. The root gets no data, which
        // is how OnSave knows that no category was chosen.
        tree->SetItemData(node, reinterpret_cast<intptr_t>(category.get()));
        if (category->GetId() == parentId) {
            ShowMessageBox(QStringLiteral("数据异常！"), windowTitle());
            return false;
        }
        if (!FillBox(node, category->GetId()))
            return false;
    }
    return true;
}

// An id that the cache does not know selects the root, and a known category selects its node. A
// known category without a node returns false and leaves the selection as it was.
bool CDlg_Store_Code::SelectBoxCategory(const QString &categoryId)
{
    NettlebyDropList *tree = m_categoryBox->GetTree();
    const StockCategory category = m_context.cache.FindStoreCategory(categoryId);
    QStandardItem *found = tree->GetRootItem();
    if (category) {
        found = nullptr;
        for (QStandardItem *node = tree->GetNextItem(nullptr); node; node = tree->GetNextItem(node)) {
            if (tree->GetItemData(node) == reinterpret_cast<intptr_t>(category.get())) {
                found = node;
                break;
            }
        }
    }
    if (!found)
        return false;
    // Blocked so that showing an item's category does not reach OnFieldChanged through notify and
    // turn Save on.
    const QSignalBlocker blocker(m_categoryBox);
    tree->SelectItem(found);
    m_categoryBox->setItemText(0, found->text());
    return true;
}

// Counted from 1, the id is field 6, the number also passed to ModifyString and RemoveString, so
// adding a field before it means changing those calls. An empty spell is derived from the name for
// the search alone; the item stays as it is. The texts go through one arg() call because chained
// calls would also replace a "%2" that stands in a name.
QString CDlg_Store_Code::SearchRecord(const StockItem &item)
{
    const QString spell = item->GetSpell().isEmpty() ? COlbrecht::C2E(item->GetName()) : item->GetSpell();
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(item->GetName(), item->GetSize(), StoreFormat::FormatQuantity(m_context.busSend, item->GetQuantity()),
             m_context.cache.GetCategoryName(item->GetClass()), spell, item->GetId());
}

void CDlg_Store_Code::FillSearch()
{
    m_search->setFixedWidth(200);
    m_search->SetNumOfReturn(6);
    m_search->SetWidthString(QStringLiteral("170|100|80|100"));
    m_search->SetListHeightWidth(400, 450);
    m_search->SetSearchOrder(QStringLiteral("5|1|4|2"));
    for (const StockItem &item : m_context.cache.GetItemCache(true))
        m_search->AddString(SearchRecord(item));
}

// m_loaded is off while the fields are emptied, so that this does not count as an edit, and gets
// its former value back at the end. The category box keeps its selection, which is how a new item
// starts in the category last selected.
void CDlg_Store_Code::ClearForm(bool enable)
{
    const bool loaded = m_loaded;
    m_loaded = false;
    for (QLineEdit *edit : {m_name, m_spell, m_number, m_min, m_size, m_unit, m_priceIn, m_priceOut, m_plant}) {
        edit->clear();
        edit->setEnabled(enable);
    }
    m_min->setText(QStringLiteral("0"));
    m_note->clear();
    m_note->setEnabled(enable);
    m_howuse->setEditText(QString());
    m_howuse->setEnabled(enable);
    m_categoryBox->setEnabled(enable);
    m_check->setEnabled(enable);
    m_delete->setEnabled(enable);
    if (!enable)
        m_save->setEnabled(false);
    m_priceOut->setEnabled(enable && !m_priceSame->isChecked());
    m_hidden->setChecked(false);
    (m_batchMode ? m_checkDate : m_noCheckDate)->setChecked(true);
    for (QAbstractButton *button : std::initializer_list<QAbstractButton *>{m_checkDate, m_noCheckDate, m_hidden})
        button->setEnabled(enable);
    m_quantity->clear();
    m_value->clear();
    m_loaded = loaded;
}

void CDlg_Store_Code::ShowItem()
{
    if (!m_current)
        return;
    m_loaded = false;
    const StockItem &item = m_current;
    m_name->setText(item->GetName());
    // Has to follow the name: setting the name runs OnNameChanged, which writes a derived spell,
    // and the stored one then replaces it.
    m_spell->setText(item->GetSpell());
    m_number->setText(item->GetSNumber());
    m_min->setText(StoreFormat::FormatWhole(item->GetMin()));
    m_size->setText(item->GetSize());
    m_unit->setText(item->GetUnit());
    m_priceIn->setText(StoreFormat::FormatMoney(item->GetPrice_in()));
    m_priceOut->setText(StoreFormat::FormatMoney(item->GetPrice_out()));
    m_plant->setText(item->GetPlant());
    m_note->setPlainText(item->GetNote());
    m_howuse->setEditText(item->GetHowuse());
    (item->GetCheckDate() ? m_checkDate : m_noCheckDate)->setChecked(true);
    m_hidden->setChecked(item->GetBShow() == 0);
    m_quantity->setText(StoreFormat::FormatQuantity(m_context.busSend, item->GetQuantity()));
    // The stock value uses GetPrice(), not the incoming or outgoing price of the form: 4 units at
    // 2.5 give 10.
    m_value->setText(StoreFormat::FormatMoney(item->GetPrice() * item->GetQuantity()));
    SelectBoxCategory(item->GetClass());
    m_save->setEnabled(false);
    m_loaded = true;
}

void CDlg_Store_Code::OnFieldChanged()
{
    if (m_loaded)
        m_save->setEnabled(true);
}

// Each change of the name derives the spell anew, with the spell field's maximum length as a
// limit, so a spell typed by hand is kept just if it is entered after the name.
void CDlg_Store_Code::OnNameChanged()
{
    m_spell->setText(COlbrecht::SearchKey(m_name->text(), m_spell->maxLength()));
    OnFieldChanged();
}

void CDlg_Store_Code::OnPriceInChanged()
{
    if (m_loaded && m_priceSame->isChecked())
        m_priceOut->setText(m_priceIn->text());
    OnFieldChanged();
}

void CDlg_Store_Code::OnPriceSameClicked()
{
    if (!m_current)
        return;
    m_priceOut->setEnabled(!m_priceSame->isChecked());
    if (m_priceSame->isChecked())
        m_priceOut->setText(m_priceIn->text());
}

// Uses the Save button's state as the mark of unsaved changes. True lets the caller go on: nothing
// is pending, the user declined, or OnSave stored it. On false the caller has to drop its action,
// or the typed data would be lost. Callers ask before they replace m_current, since the question
// and the save use it.
bool CDlg_Store_Code::AskSavePending()
{
    if (!m_save->isEnabled())
        return true;
    const QString question = m_current ? QStringLiteral("需要保存对物品：%1 的修改吗？").arg(m_current->GetName())
                                       : QStringLiteral("需要保存新增物品：%1 吗？").arg(m_name->text());
    if (ShowMessageBox(question, windowTitle(), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question) != QMessageBox::Yes)
        return true;
    return OnSave();
}

// Esc, the exit button and closing the window all come here, since QDialog's close handling calls
// reject(), so none of them skips the question about unsaved changes.
void CDlg_Store_Code::reject()
{
    if (AskSavePending())
        QDialog::reject();
}

void CDlg_Store_Code::keyPressEvent(QKeyEvent *event)
{
    // Enter does not close the master.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

int CDlg_Store_Code::AppendRow(const StockItem &item)
{
    const int row = m_grid->GetRowCount();
    m_grid->SetRowCount(row + 1);
    m_grid->SetRowHeight(row, 23);
    WriteRow(row, item);
    return row;
}

// Cell 0 holds a bare record pointer, so the cache has to keep the record as long as the row
// exists. Rows are found by this pointer, since sorting by a header changes their numbers.
void CDlg_Store_Code::WriteRow(int row, const StockItem &item)
{
    m_grid->SetItemData(row, 0, reinterpret_cast<intptr_t>(item.get()));
    m_grid->SetItemText(row, 0, item->GetName());
    m_grid->SetItemText(row, 1, item->GetSNumber());
    m_grid->SetItemText(row, 2, m_context.cache.GetCategoryName(item->GetClass()));
    m_grid->SetItemText(row, 3, item->GetSize());
    m_grid->SetItemText(row, 4, StoreFormat::FormatQuantity(m_context.busSend, item->GetQuantity()));
    m_grid->SetItemText(row, 5, item->GetBShow() == 0 ? QStringLiteral("隐藏") : QString());
}

int CDlg_Store_Code::FindRow(const StockItem &item) const
{
    for (int row = 1; item && row < m_grid->GetRowCount(); ++row) {
        if (m_grid->GetItemData(row, 0) == reinterpret_cast<intptr_t>(item.get()))
            return row;
    }
    return -1;
}

// The root has no category and lists every item; another node lists the items of its category and
// of those below it.
void CDlg_Store_Code::ListItems(QTreeWidgetItem *node)
{
    m_grid->SetRowCount(1);
    const StockCategory category = NodeCategory(node);
    if (node != m_root && !category)
        return;
    for (const StockItem &item : m_context.cache.GetItemCache(true)) {
        if (!category || m_context.cache.IsSameOrSubCategory(item->GetClass(), category->GetId()))
            AppendRow(item);
    }
}

// Asks about unsaved changes before m_selectedNode moves, so on false the old node stays recorded.
// A null node clears m_selectedNode and leaves grid and form alone. Otherwise the form ends up
// empty and disabled, as no item is current until one is picked.
bool CDlg_Store_Code::SelectCategoryNode(QTreeWidgetItem *node)
{
    if (node != m_selectedNode && !AskSavePending())
        return false;
    m_selectedNode = node;
    if (!node)
        return true;
    {
        const QSignalBlocker blocker(m_tree);
        m_tree->setCurrentItem(node);
    }
    ListItems(node);
    m_grid->Refresh();
    const StockCategory category = NodeCategory(node);
    SelectBoxCategory(category ? category->GetId() : QString());
    m_new->setEnabled(true);
    m_current = nullptr;
    ClearForm(false);
    return true;
}

void CDlg_Store_Code::OnGridRow(int row)
{
    if (row < 1 || row >= m_grid->GetRowCount())
        return;
    const auto *record = reinterpret_cast<CResCodeRecord *>(m_grid->GetItemData(row, 0));
    // The question comes last in the condition, so it is not asked for a row without a record or
    // for the item already shown, whose edits must stay.
    if (!record || (m_current && m_current.get() == record) || !AskSavePending())
        return;
    // The grid has a bare pointer, while m_current needs the shared one, so the cache is searched
    // for the same address. The pointer is compared and not dereferenced; when the cache no longer
    // has the record, the form stays as it is.
    for (const StockItem &item : m_context.cache.GetItemCache(false)) {
        if (item.get() == record) {
            m_current = item;
            ClearForm(true);
            ShowItem();
            return;
        }
    }
}

void CDlg_Store_Code::OnSearchPicked(const QString &id)
{
    if (!AskSavePending())
        return;
    const StockItem item = m_context.cache.FindItem(id);
    if (!item)
        return;
    m_current = item;
    ClearForm(true);
    ShowItem();
    // m_current is set by now, so if focusing the cell reports a new selection, OnGridRow finds
    // the item already shown and returns. An item that is not listed has no row.
    const int row = FindRow(item);
    if (row > 0)
        m_grid->SetFocusCell(row, 0);
}

void CDlg_Store_Code::OnNewItem()
{
    if (!AskSavePending())
        return;
    // A null m_current makes SaveItem insert instead of update. m_loaded is set after ClearForm,
    // which puts the old value back, and from then on the first edit turns Save on.
    m_current = nullptr;
    ClearForm(true);
    m_loaded = true;
    m_save->setEnabled(false);
}

// Name, category, renaming and numbers are settled in the window before HasOtherNamed asks over
// the bus, and the item is stored after all of them have passed. False makes AskSavePending stop
// its caller.
bool CDlg_Store_Code::OnSave()
{
    if (m_name->text().isEmpty()) {
        ShowMessageBox(QStringLiteral("请输入物品名称！"), windowTitle());
        return false;
    }
    QStandardItem *node = m_categoryBox->GetSelectedItem();
    if (!node || !m_categoryBox->GetItemData(node)) {
        ShowMessageBox(QStringLiteral("请选择物品的库存分类！"), windowTitle());
        return false;
    }
    if (m_current && m_name->text() != m_current->GetName()) {
        const auto answer = ShowMessageBox(
            QStringLiteral("您的确是要将已有物品“%1”的名称修改为“%2”吗？\n如果的确是要修改名称，请点击“是”\n如果是要新增物品，请点击“否”\n什么都不做，请点击“取消”")
                .arg(m_current->GetName(), m_name->text()),
            windowTitle(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question);
        if (answer == QMessageBox::Cancel)
            return false;
        // With no current item SaveItem inserts, so the form becomes a new item with all its
        // fields and the old record keeps its name.
        if (answer == QMessageBox::No)
            m_current = nullptr;
    }
    if (!CheckNumbers())
        return false;
    // The item's own id goes along so that it does not count as its own namesake. Below 0 the save
    // ends here, 0 goes on, and above 0 the user decides, since equal names are allowed.
    const int named = StoreItemData::HasOtherNamed(m_context.busSend, m_name->text(), m_current ? m_current->GetId() : QString());
    if (named < 0)
        return false;
    if (named > 0
        && ShowMessageBox(QStringLiteral("已经存在同名物品，您的确要继续吗？"), QStringLiteral("提示"),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
            != QMessageBox::Yes)
        return false;
    if (!SaveItem())
        return false;
    ShowItem();   // as stored, with its totals; Save is off again
    return true;
}

// Before anything is written: the minimum and the prices are numbers (an
// empty one stands for 0).
bool CDlg_Store_Code::CheckNumbers()
{
    const std::pair<QLineEdit *, const char *> edits[] = {{m_min, "最小库存量"}, {m_priceIn, "入库单价"}, {m_priceOut, "出库单价"}};
    for (const auto &[edit, label] : edits) {
        // TypedNumber gives NaN for a text that is no number. The first such field gets the focus
        // and ends the check, so a second one shows up at the next save.
        if (!edit->text().trimmed().isEmpty() && std::isnan(StoreFormat::TypedNumber(edit->text()))) {
            ShowMessageBox(QStringLiteral("“%1”必须是数字，请重新填写！").arg(QString::fromUtf8(label)), windowTitle());
            edit->setFocus();
            return false;
        }
    }
    return true;
}

// A figure left as shown keeps its exact stored value, so a rounded text is
// never written back.
double CDlg_Store_Code::EditedNumber(const QLineEdit *edit, const QString &shown, double stored) const
{
    // The shown text must come from the same formatter that ShowItem used for the field, or the
    // two differ and the rounded text is parsed. If 1.2345 is displayed as 1.23 and left alone,
    // 1.2345 is returned; typing 1.24 returns 1.24.
    if (m_current && edit->text() == shown)
        return stored;
    return StoreFormat::TypedNumberOrZero(edit->text());
}

bool CDlg_Store_Code::SaveItem()
{
    STOCK_ITEM_FORM form;
    form.name = m_name->text();
    form.sNumber = m_number->text();
    form.size = m_size->text();
    form.spell = m_spell->text();
    form.note = m_note->toPlainText();
    const StockItem shown = m_current;
    form.min = shown ? EditedNumber(m_min, StoreFormat::FormatWhole(shown->GetMin()), shown->GetMin())
                     : StoreFormat::TypedNumberOrZero(m_min->text());
    form.unit = m_unit->text();
    form.plant = m_plant->text();
    form.priceIn = shown ? EditedNumber(m_priceIn, StoreFormat::FormatMoney(shown->GetPrice_in()), shown->GetPrice_in())
                         : StoreFormat::TypedNumberOrZero(m_priceIn->text());
    form.priceOut = shown ? EditedNumber(m_priceOut, StoreFormat::FormatMoney(shown->GetPrice_out()), shown->GetPrice_out())
                          : StoreFormat::TypedNumberOrZero(m_priceOut->text());
    form.howuse = m_howuse->currentText();
    form.checkDate = m_checkDate->isChecked() ? 1 : 0;
    form.bShow = m_hidden->isChecked() ? 0 : 1;
    // OnSave has checked that a node with data is selected, so neither the node nor the pointer is
    // null here; a new caller would need the same check.
    auto *category = reinterpret_cast<CStoreTermRecord *>(m_categoryBox->GetItemData(m_categoryBox->GetSelectedItem()));
    form.category = category->GetId();

    const bool added = !m_current;
    const QString shownId = added ? QString() : m_current->GetId();
    QString id = shownId;
    const QString note = StoreItemData::ItemLogNote(form.name, m_context.cache.GetCategoryName(form.category));
    // The window stays painted while the save waits for the server.
    CSaveWait wait(this, m_context.busSend);
    // An insert has succeeded when it returns a non-empty id; an update reports success directly.
    // Cache, grid and search are changed after this, so a failure leaves them as they were and the
    // form keeps the typed data.
    const bool saved = wait.Run([&] {
        if (!added)
            return StoreItemData::UpdateItem(m_context.busSend, shownId, form, note);
        id = StoreItemData::InsertItem(m_context.busSend, form, note);
        return !id.isEmpty();
    });
    if (!saved) {
        ShowMessageBox(wait.FailureText(), windowTitle());
        return false;
    }
    if (added) {
        auto item = std::make_shared<CResCodeRecord>();
        item->SetId(id);
        StoreItemData::ApplyForm(*item, form);
        // The stock totals are not part of the form: a new item starts with quantity and price 0,
        // so ShowItem gives it a value of 0.
        item->SetQuantity(0);
        item->SetPrice(0);
        m_context.cache.AppendItem(item);
        m_current = item;
        const int row = AppendRow(item);
        m_grid->EnsureVisible(row, 0);
        m_search->AddString(SearchRecord(item));
    } else {
        StoreItemData::ApplyForm(*m_current, form);
        const int row = FindRow(m_current);
        if (row > 0)
            WriteRow(row, m_current);
        m_search->ModifyString(SearchRecord(m_current), m_current->GetId(), 6);
    }
    m_grid->Refresh();
    Announce(added ? NET_STOCK_ITEM_ADDED : NET_STOCK_ITEM_CHANGED, m_current);
    return true;
}

void CDlg_Store_Code::Announce(uint16_t code, const StockItem &item)
{
    const QByteArray id = item->GetId().toUtf8();
    NET_RECORD record{code, id.constData(), static_cast<uint32_t>(id.size())};
    BusSend<PM_NET_SEND>(m_context.busSend, &record, 0);
}

void CDlg_Store_Code::OnDeleteItem()
{
    if (!m_current) {
        ClearForm(true);
        return;
    }
    // A shared copy, so the record stays valid while the cache and m_current drop the item further
    // down.
    const StockItem item = m_current;
    QString question = QStringLiteral("确定要删除物品：%1 吗？物品被删除，则该物品的批次记录和库存操作记录都将被删除！").arg(item->GetName());
    if (item->GetQuantity() > kStockLimit) {
        if (!CheckRight(m_context.busSend, kRightDeleteStocked, false)) {
            ShowMessageBox(QStringLiteral("该物品尚有库存量，不能被删除！"), windowTitle());
            return;
        }
        question += QStringLiteral("\n 注意该物品尚有库存量！");
    }
    if (ShowMessageBox(question, windowTitle(), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question) != QMessageBox::Ok)
        return;
    if (!CheckRight(m_context.busSend, kRightDeleteItem, true))
        return;
    // In batch mode the batches are checked as well, apart from the total in the cached item. A
    // negative result stops without deleting, 0 goes on, and a positive one needs the extra right
    // and a second confirmation.
    if (m_batchMode) {
        const int batches = StoreItemData::HasBatchStock(m_context.busSend, item->GetId());
        if (batches < 0)
            return;
        if (batches > 0) {
            if (!CheckRight(m_context.busSend, kRightDeleteStocked, false)) {
                ShowMessageBox(QStringLiteral("该物品尚有批次数量，不能被删除！"), windowTitle());
                return;
            }
            if (ShowMessageBox(QStringLiteral("%1批次尚有库存量，确定要删除该物品吗？").arg(item->GetName()), windowTitle(),
                               QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question)
                != QMessageBox::Ok)
                return;
        }
    }
    // The window stays painted while the deletion waits for the server.
    const QString id = item->GetId();
    const QString note = StoreItemData::ItemLogNote(item->GetName(), m_context.cache.GetCategoryName(item->GetClass()));
    CSaveWait wait(this, m_context.busSend);
    if (!wait.Run([&] { return StoreItemData::DeleteItem(m_context.busSend, id, note); })) {
        ShowMessageBox(wait.ServerTrouble() ? wait.FailureText() : QStringLiteral("未删除成功！"), windowTitle());
        return;
    }
    Announce(NET_STOCK_ITEM_DELETED, item);
    m_search->RemoveString(item->GetId(), 6);
    const int row = FindRow(item);
    if (row > 0)
        m_grid->DeleteRow(row);
    m_context.cache.RemoveItem(item);
    m_current = nullptr;
    m_grid->Refresh();
    // After DeleteRow the same number belongs to the next item, which is then shown. With items in
    // rows 1 to 5, deleting row 3 leaves a count of 5 and row 3 holds the former row 4; after
    // deleting row 5, 5 < 5 is false and the form is cleared.
    if (row > 0 && row < m_grid->GetRowCount()) {
        m_grid->SetFocusCell(row, 0);
        OnGridRow(row);
    } else {
        ClearForm(false);
    }
}

void CDlg_Store_Code::OnCheckItem()
{
    if (!CheckRight(m_context.busSend, kRightStockTaking, true))
        return;
    if (!m_current) {
        ShowMessageBox(QStringLiteral("未保存的新增物品，不能进行盘点操作！"), windowTitle());
        return;
    }
    if (g_checkRunner) {
        g_checkRunner(this, m_current);
        return;
    }
    CDlgCheck::Open(m_context, m_current, this);
}

void CDlg_Store_Code::OnGridDblClk(int row)
{
    // Reads the setting anew at each double click, whereas m_batchMode keeps the value from Setup.
    // Without batch mode, or on the header, a double click does nothing.
    if (row < 1 || row >= m_grid->GetRowCount() || !StoreCodeParameter(m_context.busSend, "StoreBatchMode").toInt())
        return;
    const auto *record = reinterpret_cast<CResCodeRecord *>(m_grid->GetItemData(row, 0));
    if (!record)
        return;
    const StockItem item = m_context.cache.FindItem(const_cast<CResCodeRecord *>(record)->GetId());
    if (!item)
        return;
    if (g_batchViewRunner) {
        g_batchViewRunner(this, item);
        return;
    }
    CDlgBatchView view(m_context, item->GetId(), this);
    view.exec();
}

void CDlg_Store_Code::OnBulkSettings()
{
    const CCellRange range = m_grid->GetSelectedCellRange();
    if (!range.IsValid()) {
        ShowMessageBox(QStringLiteral("请选择要批量修改设置的物品！"), windowTitle());
        return;
    }
    // For each flag on its own, -1 means leave it as it is: bShow 0 with checkDate -1 hides the
    // chosen items and keeps their expiry setting.
    int bShow = -1;
    int checkDate = -1;
    if (g_bulkRunner) {
        if (!g_bulkRunner(bShow, checkDate))
            return;
    } else {
        CDlgBatch dialog(this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        bShow = dialog.bShow;
        checkDate = dialog.checkDate;
    }
    // The window stays painted while each row's change waits for the server.
    CSaveWait wait(this, m_context.busSend);
    // The range can include rows that are not selected, hence the test in each row. Starting at 1
    // or later leaves out the header: a range of 0 to 3 handles rows 1 to 3.
    for (int row = std::max(range.GetMinRow(), 1); row <= range.GetMaxRow(); ++row) {
        if (!m_grid->IsCellSelected(row, 0))
            continue;
        auto *record = reinterpret_cast<CResCodeRecord *>(m_grid->GetItemData(row, 0));
        if (!record)
            continue;
        // The cached record changes only once the row is stored.
        const QString id = record->GetId();
        if (!wait.Run([&] { return StoreItemData::SetItemFlags(m_context.busSend, id, bShow, checkDate); })) {
            ShowMessageBox(wait.ServerTrouble() ? wait.FailureText() : QString::fromUtf8(SystemText::kOperationFailed),
                           windowTitle());
            // Rows before this one are already stored and stay changed; later ones are left alone.
            // Leaving the loop and not the method lets the Refresh below paint the rows done so
            // far.
            break;
        }
        if (bShow != -1)
            record->SetBShow(bShow);
        if (checkDate != -1)
            record->SetCheckDate(checkDate);
        m_grid->SetItemText(row, 5, record->GetBShow() == 0 ? QStringLiteral("隐藏") : QString());
    }
    m_grid->Refresh();
}

// A balance record updates the quantity in form, grid and search; an added or changed item updates
// the search from the cache; a deleted one leaves the search. The earlier dialog gets the record
// first, whatever its code.
void CDlg_Store_Code::OnNetRecord(const NET_RECORD &record, bool echo)
{
    // The stock operation dialog that opened the master still hears them.
    if (m_previousDialog)
        m_previousDialog->OnNetRecord(record, echo);
    const uint16_t code = NetEventCode(record.flags);
    QString id;
    if (code == NET_STOCK_ITEM_BALANCE) {
        // A short record ends here, before memcpy reads sizeof balance bytes from it. Copying
        // instead of casting also makes no demand on the alignment of the data.
        if (!record.data || record.len < sizeof(ITEM_BALANCE_DATA))
            return;
        ITEM_BALANCE_DATA balance;
        std::memcpy(&balance, record.data, sizeof balance);
        id = StoreNetRecords::PayloadText(record, 0, NET_ID_FIELD_SIZE);
        // The cache took the committed totals before this window hears of
        // them; the record's single-precision figures only stand in.
        double quantity = balance.quantity;
        double price = balance.price;
        // A 0.1 held in single precision widens to about 0.1000000015, and price times quantity
        // would carry such a difference into the shown value.
        if (const StockItem cached = m_context.cache.FindItem(id)) {
            quantity = cached->GetQuantity();
            price = cached->GetPrice();
        }
        if (m_current && m_current->GetId() == id) {
            m_quantity->setText(StoreFormat::FormatQuantity(m_context.busSend, quantity));
            m_value->setText(StoreFormat::FormatMoney(price * quantity));
        }
        for (int row = 1; row < m_grid->GetRowCount(); ++row) {
            auto *item = reinterpret_cast<CResCodeRecord *>(m_grid->GetItemData(row, 0));
            if (item && item->GetId() == id)
                m_grid->SetItemText(row, 4, StoreFormat::FormatQuantity(m_context.busSend, quantity));
        }
        m_grid->Refresh();
    } else if (code == NET_STOCK_ITEM_ADDED || code == NET_STOCK_ITEM_CHANGED || code == NET_STOCK_ITEM_DELETED) {
        id = StoreNetRecords::PayloadText(record);
    } else {
        return;
    }
    // Handled by id alone and before FindItem, as the cache may already have dropped the item.
    if (code == NET_STOCK_ITEM_DELETED) {
        m_search->RemoveString(id, 6);
        return;
    }
    // Balance records come through here too, because the quantity is field 3 of the search text.
    // An item without a search entry is appended for the added code alone.
    const StockItem item = m_context.cache.FindItem(id);
    if (!item)
        return;
    // The master's own saves are in the search already; their echo must not add them twice.
    if (!m_search->ModifyString(SearchRecord(item), id, 6) && code == NET_STOCK_ITEM_ADDED)
        m_search->AddString(SearchRecord(item));
}
