// See cdlgstandard.h: the dialog, its grid of standards and their upkeep.
#include "cdlgstandard.h"

#include "cdlg_charge_edit.h"
#include "cdlgbatchedit.h"
#include "cdlgfromexcel.h"
#include "cdlgstdright_s.h"
#include "chargemodule.h"
#include "controltext.h"
#include "pricelistdata.h"
#include "standardrecord.h"
#include "waitedwrite.h"

#include "afterlabeledit.h"
#include "chainbranches.h"
#include "checkright.h"
#include "formatamount.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "listgrid.h"
#include "messagebox.h"
#include "recordsetlease.h"
#include "savewait.h"
#include "systemtexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Runs the price list window, where a category tree or a finance list on the left decides which
// standards fill the grid on the right. BuildColumns comes before BuildControls because the grid
// is created from m_columns, and DoModal fills the lists before showing the window. LoadStandards
// refills the grid when the tree item, finance row, branch or name filter changes. A row keeps
// only section, id and an active or stopped mark, and commands find the record again through
// these. Active standards live in the cache for m_section; stopped ones are read from the database
// and freed once shown.
const char kAllStandards[] = "所有收费";
const QColor kActiveColour(255, 255, 255);
const QColor kStoppedColour(250, 207, 130);
constexpr unsigned kCentred = GridFormat::Center | GridFormat::VCenter | GridFormat::SingleLine;
constexpr unsigned kAmount = GridFormat::Right | GridFormat::VCenter | GridFormat::SingleLine;
constexpr unsigned kPlain = GridFormat::Default;
constexpr int kRightStandardRights = 258;

QString YesNo(bool on, const char *yes, const char *no) { return QString::fromUtf8(on ? yes : no); }

bool AskYes(const QString &text)
{
    return ShowMessageBox(text, QStringLiteral("提示"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
           == QMessageBox::Yes;
}

} // namespace

CDlgStandard::CDlgStandard(CChargeModule &module, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
{
    setWindowTitle(QStringLiteral("收费标准设置"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1180, 640);
    BuildColumns();
    BuildControls();
}

CDlgStandard::~CDlgStandard()
{
    // The grid managers are created without a parent, so they are deleted by hand.
    delete m_gridMgr;
    delete m_financeMgr;
}

void CDlgStandard::BuildColumns()
{
    // The category column captures this reference, so the cache must outlive m_columns, whose
    // functions run each time a row is filled.
    CChargeCache &cache = m_module.Cache();
    m_columns = {
        {QStringLiteral("收费大类"), 80, kPlain, [&cache](CStandardRecord &r) { return cache.GetCategoryPath(r.GetCategory()); }},
        {QStringLiteral("收费标准名称"), 180, kPlain, [](CStandardRecord &r) { return r.GetName(); }},
        {QStringLiteral("单价(元)"), 80, kAmount, [](CStandardRecord &r) { return FormatAmount(r.GetPrice()); }},
    };
    // Read as a bit mask: each price level whose bit is set adds a column titled by its own
    // parameter. Text that is no number gives 0 and no extra column. The grid thus has 14 columns
    // plus one per level, 16 with two levels, and positions after the third column are not fixed.
    const int levels = m_module.ParameterText("ChargeMutil").toInt();
    for (const PriceListData::PriceLevel &level : PriceListData::kPriceLevels) {
        if (levels & level.bit)
            m_columns.push_back({m_module.ParameterText(level.nameParameter), 80, kAmount,
                                 [bit = level.bit](CStandardRecord &r) { return FormatAmount(r.GetPriceByLevel(bit)); }});
    }
    using PriceListData::kByTeethBit;
    using PriceListData::kNoDebtBit;
    using PriceListData::kNoDiscountBit;
    // The discount field packs three flags, two of them negative. A value with only kNoDiscountBit
    // set shows "不允许" for discount, "允许" for debt and "否" for the tooth count, hence the swapped
    // texts in the first two.
    const std::vector<Column> rest = {
        {QStringLiteral("单位"), 50, kCentred, [](CStandardRecord &r) { return r.GetUnit(); }},
        {QStringLiteral("价格浮动"), 65, kCentred, [](CStandardRecord &r) { return YesNo(r.GetCanedit() != 0, "是", "否"); }},
        {QStringLiteral("允许打折"), 65, kCentred,
         [](CStandardRecord &r) { return YesNo(r.GetDiscount() & kNoDiscountBit, "不允许", "允许"); }},
        {QStringLiteral("允许欠费"), 65, kCentred,
         [](CStandardRecord &r) { return YesNo(r.GetDiscount() & kNoDebtBit, "不允许", "允许"); }},
        {QStringLiteral("牙位数量"), 65, kCentred, [](CStandardRecord &r) { return YesNo(r.GetDiscount() & kByTeethBit, "是", "否"); }},
        {QStringLiteral("编码"), 80, kPlain, [](CStandardRecord &r) { return r.GetNo(); }},
        {QStringLiteral("项目内涵"), 80, kPlain, [](CStandardRecord &r) { return r.GetIntension(); }},
        {QStringLiteral("项目说明"), 80, kPlain, [](CStandardRecord &r) { return r.GetState(); }},
        {QStringLiteral("收费标准别名"), 180, kPlain, [](CStandardRecord &r) { return r.GetAlias(); }},
        {QStringLiteral("拼音码"), 60, kPlain, [](CStandardRecord &r) { return r.GetSpell(); }},
        {QStringLiteral("财务大类"), 60, kPlain, [](CStandardRecord &r) { return r.GetFinance(); }},
    };
    m_columns.insert(m_columns.end(), rest.begin(), rest.end());
}

void CDlgStandard::BuildControls()
{
    m_tabs = new QTabBar(this);
    m_tabs->addTab(QStringLiteral("收费分类"));
    m_tabs->addTab(QStringLiteral("财务大类"));
    m_tabs->setObjectName(QStringLiteral("2123"));
    m_controls.insert(2123, m_tabs);
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // Renaming starts with the edit key or a click on the selected item, and ends in OnLabelEdited
    // by way of itemChanged.
    m_tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_tree->setObjectName(QStringLiteral("2122"));
    m_controls.insert(2122, m_tree);
    auto *shown = new QLabel(QStringLiteral("全部收费标准"), this);
    // The empty rectangles here and below are placeholders; the layouts at the end of this method
    // set the real geometry.
    PlaceControl(m_controls, shown, 2083, QRect());
    PlaceControl(m_controls, new QCheckBox(QStringLiteral("显示停用标准"), this), 2186, QRect());
    PlaceControl(m_controls, new QLineEdit(this), 1003, QRect());
    struct ButtonDef {
        int id;
        const char *caption;
    };
    const ButtonDef bottom[] = {{2146, "新增收费大类"}, {2147, "删除收费大类"}, {2148, "新增收费标准"},
                                {2149, "删除收费标准"}, {2150, "批量修改"},     {1004, "设置收费权限"},
                                {2152, "导入EXCEL收费标准"}, {2151, "导出EXCEL"}, {2, "取  消"}};
    auto *buttons = new QHBoxLayout;
    for (const ButtonDef &def : bottom) {
        auto *button = new QPushButton(QString::fromUtf8(def.caption), this);
        // Otherwise Enter in the name filter could press one of these buttons.
        button->setAutoDefault(false);
        PlaceControl(m_controls, button, def.id, QRect());
        buttons->addWidget(button);
    }
    buttons->addStretch();
    // Both conditions must hold, and the user's right is not even queried when the parameter is 0.
    Control(1004)->setVisible(m_module.ParameterText("ChargeStdRight").toInt() != 0 &&
                              CheckRight(m_module.BusSend(), kRightStandardRights, false) != 0);
    PlaceControl(m_controls, new QLabel(QStringLiteral("门店"), this), 2208, QRect());
    PlaceControl(m_controls, new QComboBox(this), 2041, QRect());
    // The branch choice stays hidden until FillBranches shows it at the head office.
    Control(2208)->hide();
    Control(2041)->hide();
    auto *moves = new QVBoxLayout;
    moves->addStretch();
    for (const ButtonDef &def : {ButtonDef{2067, "上    移"}, ButtonDef{2068, "下    移"}}) {
        auto *button = new QPushButton(QString::fromUtf8(def.caption), this);
        button->setAutoDefault(false);
        PlaceControl(m_controls, button, def.id, QRect());
        moves->addWidget(button);
    }
    moves->addStretch();
    // The grids have to exist before the layouts below take them in.
    CreateGrids();

    auto *left = new QVBoxLayout;
    left->addWidget(m_tabs);
    // Tree and finance list share this place; OnTabChanged shows one and hides the other.
    left->addWidget(m_tree, 1);
    left->addWidget(m_finance, 1);
    auto *head = new QHBoxLayout;
    head->addWidget(shown, 1);
    head->addWidget(Control(2208));
    head->addWidget(Control(2041));
    head->addWidget(Control(2186));
    head->addWidget(new QLabel(QStringLiteral("名称过滤"), this));
    head->addWidget(Control(1003));
    auto *right = new QVBoxLayout;
    right->addLayout(head);
    right->addWidget(m_grid, 1);
    auto *body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(right, 4);
    body->addLayout(moves);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    // The signals are connected last. Adding the first tab already makes it current, and a handler
    // connected earlier would run before the grids exist.
    auto clicked = [this](int id, auto slot) { connect(static_cast<QPushButton *>(Control(id)), &QPushButton::clicked, this, slot); };
    clicked(2146, [this] { OnNewTopCategory(); });
    clicked(2147, [this] { OnDeleteCategory(false); });
    clicked(2148, [this] { OnNewStandard(); });
    clicked(2149, [this] { OnDeleteStandards(); });
    clicked(2150, [this] { OnBatchUpdate(); });
    clicked(2152, [this] {
        CDlgFromExcel dialog(m_module, this);
        dialog.exec();
    });
    clicked(2151, [this] { m_gridMgr->ExportToExcel(); });
    clicked(1004, [this] { OnRights(); });
    clicked(2, [this] { reject(); });
    clicked(2067, [this] { OnMove(true); });
    clicked(2068, [this] { OnMove(false); });
    connect(m_tabs, &QTabBar::currentChanged, this, &CDlgStandard::OnTabChanged);
    connect(static_cast<QComboBox *>(Control(2041)), &QComboBox::currentIndexChanged, this,
            &CDlgStandard::OnBranchChanged);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { LoadStandards(); });
    // itemChanged also fires when code alters an item, not just after typing, so AfterLabelEdit
    // sits between the signal and OnLabelEdited.
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        AfterLabelEdit(m_tree, item, [this](QTreeWidgetItem *edited) { OnLabelEdited(edited); });
    });
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this, &CDlgStandard::ShowCategoryMenu);
    connect(static_cast<QCheckBox *>(Control(2186)), &QCheckBox::toggled, this, &CDlgStandard::OnShowStopped);
    connect(static_cast<QLineEdit *>(Control(1003)), &QLineEdit::textChanged, this, [this] { LoadStandards(); });
}

void CDlgStandard::CreateGrids()
{
    // Row 0 is the heading, so standards start at row 1; that is why the handlers refuse rows
    // below 1.
    m_grid = new CGridCtrl(1, int(m_columns.size()), 1, 0);
    m_grid->Create(QRect(), this, 20005);
    m_grid->setObjectName(QStringLiteral("20005"));
    m_controls.insert(20005, m_grid);
    m_gridMgr = new CGridMgr;
    ListGrid::Setup(m_grid, m_gridMgr, m_columns);
    connect(m_grid, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        if (nm.code == NM_DBLCLK && nm.iRow > 0)
            OnEditStandard(nm.iRow);
    });

    m_finance = new CGridCtrl(1, 2, 1, 0);
    m_finance->Create(QRect(), this, 2121, false);
    m_finance->setObjectName(QStringLiteral("2121"));
    m_controls.insert(2121, m_finance);
    m_financeMgr = new CGridMgr;
    // LoadStandards uses the text of column 1 as the finance name to match, so the order of these
    // columns matters.
    const ListGridColumn columns[] = {{"序号", 35}, {"收费大类", 160}};
    ListGrid::Setup(m_finance, m_financeMgr, columns);
    m_finance->SetRowHeight(0, 27);
    m_finance->hide();
    connect(m_finance, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        if (nm.code == GVN_SELCHANGED)
            LoadStandards();
    });
}

int CDlgStandard::DoModal()
{
    OnInitDialog();
    return exec();
}

void CDlgStandard::OnInitDialog()
{
    RebuildTree();
    RefillFinance();
    // The toggled signal is already connected, so setting the tick here runs OnShowStopped, which
    // puts the same value back into the options.
    static_cast<QCheckBox *>(Control(2186))->setChecked(m_module.Options().bShowStopStd);
    m_headOffice = m_module.IsHeadOffice();
    if (m_headOffice)
        FillBranches();
}

// "总部" and the chain's branches, each with its id.
void CDlgStandard::FillBranches()
{
    auto *branches = static_cast<QComboBox *>(Control(2041));
    // Adding the first entry to an empty combo box selects it, which would run OnBranchChanged and
    // reload the list in the middle of filling.
    const QSignalBlocker quiet(branches);
    branches->addItem(QStringLiteral("总部"), QString());
    for (const ChainBranches::Branch &branch : ChainBranches::List(m_module.BusSend()))
        branches->addItem(branch.name, branch.id);
    branches->setCurrentIndex(0);
    branches->show();
    Control(2208)->show();
}

void CDlgStandard::OnBranchChanged(int index)
{
    // The empty id of "总部" makes m_section empty; Shown() and ReadStopped then work on the head
    // office's own list.
    m_section = static_cast<QComboBox *>(Control(2041))->itemData(index).toString();
    LoadStandards();
}

void CDlgStandard::OnRights()
{
    const int row = m_grid->FocusRow();
    if (row < 1)
        return;
    CDlgStdRight_S dialog(m_module, m_grid->GetCellName(row, 1), this);
    dialog.DoModal();
}

// ---- standards ----------------------------------------------------------

QList<CStandardRecord *> &CDlgStandard::Shown()
{
    // Returned by reference on purpose: appending, removing or swapping through Shown() changes
    // the cache itself.
    return m_module.Standards().GetStandards(m_section);
}

// The row's standard in its branch's cache, looked up by id: the cache may
// have reloaded since the row was filled.
CStandardRecord *CDlgStandard::RowRecord(int row)
{
    // Stopped standards are not kept in the cache, so their rows give null here; ReadRowRecord
    // reads them from the database instead.
    if (m_grid->GetItemData(row, 1) != kActiveRow)
        return nullptr;
    const QString id = m_grid->GetCellName(row, 1);
    for (CStandardRecord *record : m_module.Standards().GetStandards(m_grid->GetCellName(row, 0))) {
        if (record->GetId() == id)
            return record;
    }
    return nullptr;
}

// The result has mixed ownership: a cached record belongs to the cache, a freshly read one to the
// caller. Callers therefore check for null and pass the record to DropTemporary when done, which
// sorts out the two cases.
CStandardRecord *CDlgStandard::ReadRowRecord(int row)
{
    if (CStandardRecord *record = RowRecord(row))
        return record;
    CRecordsetLease recordset(m_module.BusSend());
    return PriceListData::ReadStandard(recordset.Get(), m_grid->GetCellName(row, 1), m_grid->GetCellName(row, 0));
}

// A record read for one operation goes when the cache did not take it.
void CDlgStandard::DropTemporary(CStandardRecord *record)
{
    // Compared by pointer, not by id, so a separately read copy is deleted even if the cache holds
    // the same standard.
    if (record && !Shown().contains(record))
        delete record;
}

void CDlgStandard::ForgetStandard(CStandardRecord *record)
{
    // Removal and deletion belong together; a record left in the list would be a dangling pointer
    // for the next LoadStandards.
    Shown().removeOne(record);
    delete record;
}

void CDlgStandard::AppendIfShown(CStandardRecord *record, const QString &filter)
{
    // The match is case-sensitive and may lie anywhere in the name; -1 asks for a new row.
    if (filter.isEmpty() || record->GetName().contains(filter))
        FillStandardRow(record, -1);
}

void CDlgStandard::LoadStandards()
{
    // Cleared before anything else, so the early returns for a missing selection leave an empty
    // grid, not the previous list.
    m_grid->DeleteNonFixedRows();
    const QString filter = ControlText(Control(1003)).trimmed();
    const QList<CStandardRecord *> standards = Shown();
    CChargeCache &cache = m_module.Cache();
    const bool financeTab = m_tabs->currentIndex() == 1;
    // Stays empty when "所有收费" is current and goes to ReadStopped in that form; otherwise it is a
    // finance name or a category id, depending on the tab.
    QString key;
    if (financeTab) {
        const int row = m_finance->FocusRow();
        if (row < 1) {
            m_grid->Refresh();
            return;
        }
        key = m_finance->GetItemText(row, 1);
        for (CStandardRecord *record : standards) {
            // Standards carry their finance category as a name, so the comparison is on the exact
            // text and not on an id.
            if (record->GetFinance() == key)
                AppendIfShown(record, filter);
        }
    } else {
        QTreeWidgetItem *item = m_tree->currentItem();
        if (!item) {
            m_grid->Refresh();
            return;
        }
        CCategoryRecord *category = CategoryOf(item);
        SetControlText(Control(2083), category ? category->GetName() : QString::fromUtf8(kAllStandards));
        if (!category) {
            // Grouped by category in category order; a standard of no known category is not shown.
            for (CCategoryRecord *each : cache.GetCategories(true)) {
                for (CStandardRecord *record : standards) {
                    if (record->GetCategory() == each->GetId())
                        AppendIfShown(record, filter);
                }
            }
        } else {
            key = category->GetId();
            for (CStandardRecord *record : standards) {
                if (cache.IsCategoryUnder(record->GetCategory(), key))
                    AppendIfShown(record, filter);
            }
        }
    }
    if (static_cast<QCheckBox *>(Control(2186))->isChecked()) {
        CRecordsetLease recordset(m_module.BusSend());
        const QList<CStandardRecord *> stopped =
            PriceListData::ReadStopped(recordset.Get(), financeTab ? "finance" : "category", key, m_section, filter);
        for (CStandardRecord *record : stopped) {
            FillStandardRow(record, -1);
            // The row keeps just id, section and mark, so the record can go at once; a later edit
            // reads it again.
            delete record;
        }
    }
    m_grid->Refresh();
}

void CDlgStandard::FillStandardRow(CStandardRecord *record, int row)
{
    // A negative row appends; any other row is overwritten in place, which lets edits and swaps
    // reuse this method.
    if (row < 0)
        row = m_grid->InsertRow(QString());
    const bool stopped = record->GetBStop() != 0;
    for (int col = 0; col < int(m_columns.size()); ++col) {
        m_grid->SetItemText(row, col, m_columns[size_t(col)].text(*record));
        m_grid->SetItemFormat(row, col, m_columns[size_t(col)].format);
        m_grid->SetItemBkColour(row, col, stopped ? kStoppedColour : kActiveColour);
    }
    // These hidden values are the row's identity: the name of cell 0 is the section, the name of
    // cell 1 the id, and the data of cell 1 the active or stopped mark. RowRecord and the commands
    // rely on them, not on the visible text.
    m_grid->SetCellName(row, 0, record->GetSection());
    m_grid->SetCellName(row, 1, record->GetId());
    m_grid->SetItemData(row, 1, stopped ? kStoppedRow : kActiveRow);
}

void CDlgStandard::OnNewStandard()
{
    // The tree keeps its current item while hidden, so the category is also preset on the finance
    // tab. Without one the editor gets an empty id.
    CCategoryRecord *category = CategoryOf(m_tree->currentItem());
    CDlg_Charge_Edit editor(m_module, nullptr, category ? category->GetId() : QString(), this);
    editor.m_shownSection = m_section;
    if (editor.DoModal() != QDialog::Accepted || !editor.Result())
        return;
    // From here the record is this method's to release unless the cache holds it. The row must be
    // filled first, because DropTemporary may delete the record.
    CStandardRecord *record = editor.TakeResult();
    FillStandardRow(record, -1);
    DropTemporary(record);
    m_grid->Refresh();
}

void CDlgStandard::OnEditStandard(int row)
{
    CStandardRecord *record = ReadRowRecord(row);
    if (!record)
        return;
    CDlg_Charge_Edit editor(m_module, record, QString(), this);
    editor.m_shownSection = m_section;
    if (editor.DoModal() == QDialog::Accepted) {
        FillStandardRow(record, row);
        m_grid->Refresh();
    }
    // Runs after a cancelled edit too, so a stopped standard read just for the editor is freed
    // either way.
    DropTemporary(record);
}

void CDlgStandard::OnDeleteStandards()
{
    const CCellRange range = m_grid->GetSelectedCellRange();
    // A selection that reaches into the heading row counts as no selection.
    if (!range.IsValid() || range.minRow < 1) {
        ShowMessageBox(QStringLiteral("请选择要要删除的收费标准！"), windowTitle());
        return;
    }
    if (!AskYes(QStringLiteral("确定要删除选中的收费标准吗?")))
        return;
    QStringList ids;
    // The ids come from the cells, so stopped rows are included although they have no cached
    // record.
    for (int row = range.minRow; row <= range.maxRow; ++row)
        ids << m_grid->GetCellName(row, 1);
    // The list stays painted while the deletion waits for the server; the
    // rows go together or stay.
    const QString section = m_section;
    if (!WaitedWrite::Run(this, m_module.BusSend(),
                          [&](IDbRecordset *rs) { return PriceListData::DeleteStandards(rs, ids, section); }))
        return;
    // Bottom up, because deleting a row moves the ones below it: rows 3 to 5 go as 5, 4, 3.
    // Counting upwards would skip every other row. The cached record is looked up before its row
    // disappears; a stopped row has none and only leaves the grid.
    for (int row = range.maxRow; row >= range.minRow; --row) {
        if (CStandardRecord *record = RowRecord(row))
            ForgetStandard(record);
        m_grid->DeleteRow(row);
    }
    m_grid->Refresh();
    ShowMessageBox(QStringLiteral("删除成功！"), windowTitle());
}

void CDlgStandard::OnMove(bool up)
{
    const int focus = m_grid->FocusRow();
    const int last = m_grid->GetRowCount() - 1;
    // Row 1 is the first standard, so moving up starts at row 2. With a heading and four standards
    // last is 4: row 3 can still move down, row 4 cannot.
    if (up && focus >= 2) {
        SwapStandardRows(focus, focus - 1);
        // The focus follows the standard, so repeated clicks keep moving the same one.
        m_grid->SetFocusCell(focus - 1, 0);
    } else if (!up && focus >= 1 && focus < last) {
        SwapStandardRows(focus, focus + 1);
        m_grid->SetFocusCell(focus + 1, 0);
    }
}

// Stopped rows never move: only cached records trade places.
void CDlgStandard::SwapStandardRows(int a, int b)
{
    CStandardRecord *first = RowRecord(a);
    CStandardRecord *second = RowRecord(b);
    if (!first || !second)
        return;
    // The database goes first; if the write fails, grid and cache keep their old order.
    if (!WaitedWrite::Run(this, m_module.BusSend(),
                          [&](IDbRecordset *rs) { return PriceListData::SwapCodes(rs, *first, *second); }))
        return;
    FillStandardRow(first, b);
    FillStandardRow(second, a);
    // LoadStandards lists records in cache order, so without this swap the next refill would undo
    // the move on screen. Neighbours in the grid need not be neighbours in the cache: with a
    // filter on, positions 2 and 5 may trade places.
    QList<CStandardRecord *> &cached = Shown();
    const qsizetype i = cached.indexOf(first);
    const qsizetype j = cached.indexOf(second);
    if (i >= 0 && j >= 0)
        cached.swapItemsAt(i, j);
    m_grid->Refresh();
}

void CDlgStandard::OnBatchUpdate()
{
    const CCellRange range = m_grid->GetSelectedCellRange();
    if (!range.IsValid() || range.minRow < 1) {
        ShowMessageBox(QStringLiteral("请选择要批量更新的收费标准！"), windowTitle());
        return;
    }
    CDlgBatchEdit dialog(m_module, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Asked once for the whole selection, and only at the head office with its own list shown;
    // otherwise the change stays with the standards selected.
    const bool everyBranch = m_headOffice && m_section.isEmpty() &&
        AskYes(QStringLiteral("是否需要将更新应用到其他门店?"));
    const PriceListData::BatchChange change = dialog.Change();
    const PFN_BUS_SEND busSend = m_module.BusSend();
    // The list stays painted while each row's change waits for the server.
    CSaveWait wait(this, busSend);
    for (int row = range.minRow; row <= range.maxRow; ++row) {
        // Stopped rows are read from the database here, which is what lets a batch change enable
        // them again.
        CStandardRecord *record = ReadRowRecord(row);
        if (!record)
            continue;
        // Each row is its own write. When one fails the loop ends, and the rows handled before it
        // keep their change.
        const bool applied = wait.Run([&] {
            CRecordsetLease recordset(busSend);
            return recordset && PriceListData::ApplyBatch(recordset.Get(), *record, change, everyBranch);
        });
        if (!applied) {
            DropTemporary(record);
            ShowMessageBox(wait.ServerTrouble() ? wait.FailureText() : QString::fromUtf8(SystemText::kOperationFailed),
                           windowTitle());
            break;
        }
        // Noted before the append below, because the release step needs to know where the record
        // stood at first. A cached record that stays active is left alone, one now stopped leaves
        // the cache, a stopped one now enabled joins it, and one still stopped is freed as a
        // temporary.
        const bool wasCached = Shown().contains(record);
        if (record->GetBStop() == 0 && !wasCached)
            Shown().append(record);
        // Has to come before the release below, which may delete the record the row is filled
        // from.
        FillStandardRow(record, row);
        if (record->GetBStop() != 0 && wasCached)
            ForgetStandard(record);
        else
            DropTemporary(record);
    }
    m_grid->Refresh();
}

void CDlgStandard::OnShowStopped(bool on)
{
    // Kept in the options so that OnInitDialog can restore the tick; LoadStandards reads the
    // checkbox itself.
    m_module.Options().bShowStopStd = on;
    m_module.SaveChargeOptions();
}

void CDlgStandard::OnTabChanged(int tab)
{
    // Index 1 is the finance tab by the order of the addTab calls in BuildControls, and
    // LoadStandards tests the same number.
    m_finance->setVisible(tab == 1);
    m_tree->setVisible(tab != 1);
}
