// Grid rows: column 1 keeps the standard's id as its cell name and the
// employee's right on it (or none) as item data; column 4 keeps the tooth
// list as its cell name. Rows point into the loaded rights only while they
// are loaded: whoever frees the rights empties the grid first.
#include "cdlgstdright.h"

#include "categorytree.h"
#include "cdlgstdrightbatch.h"
#include "chargemodule.h"
#include "controltext.h"
#include "newrowid.h"
#include "paymentcontrols.h"
#include "recordwrite.h"
#include "stdrightgrid.h"
#include "stdrightqueries.h"
#include "waitedwrite.h"

#include "gridcellteech.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "listgrid.h"
#include "messagebox.h"
#include "savewait.h"
#include "recordsetlease.h"
#include "systemtexts.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>
#include <vector>

namespace {

const char kStdRightCaption[] = "提示";
constexpr int kStdRightRowHeight = 27;
constexpr int kRightColumn = 1;
constexpr int kTeethColumn = 4;
// The widths add up to 490, inside the 530 pixels CreateGrid gives the grid. The blank first title
// belongs to the tick box column; the other indexes match the column numbers used in
// AddStandardRow.
const ListGridColumn kStdRightColumns[] = {{"", 30}, {"收费标准名称", 200}, {"单价(元)", 80}, {"单位", 80}, {"有效牙位", 100}};

QString Caption() { return QString::fromUtf8(kStdRightCaption); }

} // namespace

CDlgStdRight::CDlgStdRight(CChargeModule &module, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
    , m_type(new QComboBox(this))
    , m_worker(new QComboBox(this))
    , m_tree(new QTreeWidget(this))
{
    setWindowTitle(QStringLiteral("收费标准权限设置"));
    resize(760, 540);
    // Each widget is registered in m_controls under its number, and Control(id) finds it there. A
    // control must therefore be placed before the connects below or CreateGrid ask for it.
    auto place = [this](QWidget *widget, int id, const QRect &rect) { PlaceControl(m_controls, widget, id, rect); };
    (new QLabel(QStringLiteral("员工"), this))->setGeometry(10, 10, 35, 24);
    place(m_type, 1062, QRect(45, 10, 110, 24));
    place(m_worker, 2176, QRect(160, 10, 130, 24));
    place(new QPushButton(QStringLiteral("选"), this), 2065, QRect(295, 10, 30, 24));
    place(m_tree, 2122, QRect(10, 42, 200, 488));
    m_tree->setHeaderHidden(true);
    place(new QLabel(QStringLiteral("收费标准权限"), this), 3053, QRect(220, 42, 530, 20));
    const struct {
        int id;
        const char *text;
        QRect rect;
    } buttons[] = {{1004, "复制当前员工权限", QRect(220, 502, 130, 28)},
                   {2216, "选择所有牙位", QRect(360, 502, 110, 28)},
                   {1181, "保 存", QRect(560, 502, 90, 28)},
                   {2, "取消", QRect(660, 502, 90, 28)}};
    for (const auto &button : buttons) {
        auto *control = new QPushButton(QString::fromUtf8(button.text), this);
        // A focused button with autoDefault on would be clicked by Enter. With it off the key
        // travels on to the dialog, where keyPressEvent swallows it.
        control->setAutoDefault(false);
        place(control, button.id, button.rect);
    }
    // The signal activated comes only from a choice made by the user. Code that sets the index or
    // refills a combo box has to call the handler itself, as OnInitDialog and OnPickWorker do.
    connect(m_type, &QComboBox::activated, this, &CDlgStdRight::OnSelChangeType);
    connect(m_worker, &QComboBox::activated, this, &CDlgStdRight::OnSelChangeWorker);
    connect(static_cast<QPushButton *>(Control(2065)), &QPushButton::clicked, this, &CDlgStdRight::OnPickWorker);
    connect(static_cast<QPushButton *>(Control(1004)), &QPushButton::clicked, this, &CDlgStdRight::OnCopyToEmployees);
    connect(static_cast<QPushButton *>(Control(2216)), &QPushButton::clicked, this, &CDlgStdRight::OnSelectAllTeeth);
    connect(static_cast<QPushButton *>(Control(1181)), &QPushButton::clicked, this, &CDlgStdRight::OnSave);
    connect(static_cast<QPushButton *>(Control(2)), &QPushButton::clicked, this, &CDlgStdRight::reject);
}

// Runs before m_rights is destroyed as a member, so the rows still pointing at rights go first.
// The grid is null when OnInitDialog never ran. The manager is no child widget and is deleted by
// hand.
CDlgStdRight::~CDlgStdRight()
{
    if (m_grid)
        m_grid->DeleteNonFixedRows();
    delete m_gridMgr;
}

int CDlgStdRight::DoModal()
{
    OnInitDialog();
    return exec();
}

void CDlgStdRight::keyPressEvent(QKeyEvent *event)
{
    // QDialog would answer either key by pressing its default button. Other keys pass on, so
    // Escape still reaches reject().
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

// The order matters: OnSelChangeType empties the grid, so the grid must exist, and it calls
// AskSave, so the save button, enabled when created, must be turned off first. The tree is
// connected last, so that filling it does not call OnSelChangedTree before an employee is chosen.
void CDlgStdRight::OnInitDialog()
{
    StdRightGrid::FillCategories(m_type);
    m_type->setCurrentIndex(0);
    CreateGrid();
    SetDirty(false);
    OnSelChangeType();
    auto *root = new QTreeWidgetItem(m_tree, QStringList(QStringLiteral("所有类别")));
    // The predicate keeps categories with a negative type out of the tree.
    CategoryTree::Fill(
        m_module.Cache(), root, QString(), [](CCategoryRecord *category) { return category->GetType() >= 0; },
        Caption());
    root->setExpanded(true);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &CDlgStdRight::OnSelChangedTree);
}

void CDlgStdRight::CreateGrid()
{
    // The grid fills the space between the heading and the buttons. The heading covers y 42 to 61,
    // so the grid starts at 62; the save button starts at 502, so it ends at 497.
    const QRect above = Control(3053)->geometry();
    m_grid = new CGridCtrl(1, 5, 1, 0);
    m_gridMgr = new CGridMgr;
    m_grid->Create(QRect(QPoint(above.left(), above.bottom() + 1), QPoint(above.right(), Control(1181)->y() - 5)), this,
                   2121);
    m_grid->setObjectName(QStringLiteral("2121"));
    m_controls.insert(2121, m_grid);
    ListGrid::Setup(m_grid, m_gridMgr, kStdRightColumns);
    // Editing is switched on for the whole grid because the tooth cells need it; AddStandardRow
    // makes the name, price and unit cells read-only again.
    m_grid->SetEditable(true);
    StdRightGrid::AddTickHeader(m_grid);
    connect(m_grid, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        if (nm.code == NM_CLICK)
            OnClickGrid(nm);
        else if (nm.code == GVN_ENDLABELEDIT)
            OnEndEditGrid(nm);
    });
}

// The button's enabled state is the only record of unsaved changes. Enabling or disabling it
// anywhere else would also change whether AskSave puts its question.
void CDlgStdRight::SetDirty(bool dirty) { Control(1181)->setEnabled(dirty); }

bool CDlgStdRight::IsDirty() const { return Control(1181)->isEnabled(); }

// Returns true when nothing is unsaved, when saving succeeded or when the user declines to save. A
// failed save returns false, so the caller stops and the edits stay on screen. Whenever it returns
// true the dirty state is off, so a second call right after it asks nothing.
bool CDlgStdRight::AskSave()
{
    if (!IsDirty())
        return true;
    if (AskYesNo(QStringLiteral("收费权限已修改，是否需要保存？"), Caption()))
        return OnSave();
    // Declining only clears the flag. The edited cells and their changed marks stay until the rows
    // are rebuilt or removed.
    SetDirty(false);
    return true;
}

const WORKER_ITEM *CDlgStdRight::ChosenWorker() const
{
    if (m_worker->currentIndex() < 0)
        return nullptr;
    // The item data is a pointer to a WORKER_ITEM, not an id, so the result should not be kept
    // across a refill of the combo box.
    return static_cast<const WORKER_ITEM *>(m_worker->currentData().value<void *>());
}

// The grid stores the pointer as an integer and does not own the record. Item data 0 reads back as
// null, which means the employee has no right on that standard.
CStdRightRecord *CDlgStdRight::RightOf(int row) const
{
    return reinterpret_cast<CStdRightRecord *>(m_grid->GetItemData(row, kRightColumn));
}

void CDlgStdRight::SetRight(int row, CStdRightRecord *right)
{
    m_grid->SetItemData(row, kRightColumn, reinterpret_cast<intptr_t>(right));
}

void CDlgStdRight::OnSelChangeType()
{
    if (!AskSave())
        return;
    // Rows go before the rights they point to. After this no employee's rights are loaded until
    // one is chosen.
    m_grid->DeleteNonFixedRows();
    m_grid->Refresh();
    m_rights.Clear();
    // The lines carry WORKER_ITEM pointers, so they are removed before the list the combo box was
    // filled from is replaced.
    m_worker->clear();
    m_workers = StdRightGrid::ActiveWorkers(m_module.BusSend(), StdRightGrid::ChosenMask(m_type));
    PaymentControls::FillStaffCombo(m_worker, m_workers, QString(), false);
}

void CDlgStdRight::OnPickWorker()
{
    const int mask = StdRightGrid::ChosenMask(m_type);
    if (mask == 0)
        return;
    BusSend<PM_STAFF_PICK_IN_COMBO>(m_module.BusSend(), mask, m_worker);
    // A choice set by code raises no activated signal, so the rights are loaded by a direct call.
    OnSelChangeWorker();
}

void CDlgStdRight::OnSelChangeWorker()
{
    if (!AskSave())
        return;
    const WORKER_ITEM *worker = ChosenWorker();
    if (!worker) {
        ShowMessageBox(QStringLiteral("请选择医生！"), Caption());
        return;
    }
    // The old rows and rights are dropped before loading, so a failed load leaves an empty grid
    // and not the previous employee's rows. On success OnSelChangedTree builds the rows for the
    // category already chosen in the tree.
    m_grid->DeleteNonFixedRows();
    m_grid->Refresh();
    m_rights.Clear();
    if (StdRightQueries::LoadForWorker(m_module.BusSend(), worker->id, m_rights))
        OnSelChangedTree();
}

void CDlgStdRight::OnSelChangedTree()
{
    if (!AskSave())
        return;
    if (!ChosenWorker()) {
        ShowMessageBox(QStringLiteral("请选择医生！"), Caption());
        return;
    }
    // Only the rows are rebuilt here. m_rights holds the employee's rights whatever the category,
    // so moving through the tree needs no new query. Without a category the grid stays empty and
    // the heading keeps its text.
    m_grid->DeleteNonFixedRows();
    CCategoryRecord *category = CategoryTree::CategoryOf(m_tree->currentItem());
    if (category) {
        CChargeCache &cache = m_module.Cache();
        const QString id = category->GetId();
        for (CStandardRecord *standard : m_module.Standards().GetStandards()) {
            // A standard is listed when it belongs to the chosen category itself or to one below
            // it.
            if (standard->GetCategory() == id || cache.IsCategoryUnder(standard->GetCategory(), id))
                AddStandardRow(standard);
        }
        SetControlText(Control(3053), category->GetName());
    }
    m_grid->Refresh();
}

void CDlgStdRight::AddStandardRow(CStandardRecord *standard)
{
    const int row = StdRightGrid::AppendTickRow(m_grid);
    m_grid->SetRowHeight(row, kStdRightRowHeight);
    m_grid->SetItemText(row, 1, standard->GetName());
    m_grid->SetCellName(row, 1, standard->GetId());
    // The row starts with no right and no tick; the loop below fills both in when the employee
    // holds one.
    SetRight(row, nullptr);
    m_grid->SetItemText(row, 2, QString::asprintf("%.2f", standard->GetPrice()));
    m_grid->SetItemText(row, 3, standard->GetUnit());
    // The flag is added to the present state so that other state bits survive. The tooth column is
    // left out and stays editable.
    for (int col : {1, 2, 3})
        m_grid->SetItemState(row, col, m_grid->GetItemState(row, col) | GVIS_READONLY);
    m_grid->SetCellType<CGridCellTeech>(row, kTeethColumn);
    // With several rights on one standard the last one counts.
    for (CStdRightRecord *right : m_rights.List()) {
        if (right->GetStandard() != standard->GetId())
            continue;
        // SetTicked does not touch the changed mark, so a row shown as loaded is skipped by
        // OnSave.
        StdRightGrid::SetTicked(m_grid, row, true);
        m_grid->SetCellName(row, kTeethColumn, right->GetVaildpos());
        SetRight(row, right);
    }
}

void CDlgStdRight::OnClickGrid(const NM_GRIDVIEW &nm)
{
    if (StdRightGrid::OnTickClick(m_grid, nm))
        SetDirty(true);
}

// Teeth alone do not tick the row.
void CDlgStdRight::OnEndEditGrid(const NM_GRIDVIEW &nm)
{
    if (nm.iColumn != kTeethColumn || nm.iRow < m_grid->GetFixedRowCount())
        return;
    // Teeth equal to those of the row's right add no mark, but they do not remove an earlier one:
    // changing "*18" to "*18*17" and back leaves the row marked. A row without a right is marked
    // after every tooth edit.
    CStdRightRecord *right = RightOf(nm.iRow);
    if (right && right->GetVaildpos() == m_grid->GetCellName(nm.iRow, kTeethColumn))
        return;
    StdRightGrid::SetChanged(m_grid, nm.iRow, true);
    SetDirty(true);
}

void CDlgStdRight::OnSelectAllTeeth()
{
    const CCellRange range = m_grid->GetSelectedCellRange();
    if (range.minRow < 0) {
        ShowMessageBox(QStringLiteral("请选择要收费标准！"), Caption());
        return;
    }
    // The range spans from the first to the last selected row and can include unselected ones.
    // With rows 2 and 5 selected it runs from 2 to 5, and the test on column 0 skips 3 and 4. The
    // lower bound keeps the header out.
    for (int row = std::max(range.minRow, m_grid->GetFixedRowCount()); row <= range.maxRow; ++row) {
        if (!m_grid->IsCellSelected(row, 0))
            continue;
        m_grid->SetCellName(row, kTeethColumn, QString::fromLatin1(StdRightGrid::kAllTeeth));
        StdRightGrid::SetChanged(m_grid, row, true);
    }
    m_grid->Refresh();
    SetDirty(true);
}

// A ticked row stores its right (new or kept), an unticked one drops it; all
// in one transaction. When it fails each row stays marked and "保 存" stays on.
bool CDlgStdRight::OnSave()
{
    const WORKER_ITEM *worker = ChosenWorker();
    if (!worker) {
        ShowMessageBox(QStringLiteral("请选择员工！"), Caption());
        return false;
    }
    const PFN_BUS_SEND busSend = m_module.BusSend();
    // Owns the new records until the write has succeeded; an early return frees them while their
    // rows still hold null. The raw pointers in changes stay valid when the vector grows, because
    // only the unique_ptrs move.
    std::vector<std::unique_ptr<CStdRightRecord>> fresh;
    QList<StdRightQueries::RightChange> changes;
    QList<int> rows;
    for (int row = m_grid->GetFixedRowCount(); row < m_grid->GetRowCount(); ++row) {
        if (!StdRightGrid::IsChanged(m_grid, row))
            continue;
        CStdRightRecord *right = RightOf(row);
        const bool ticked = StdRightGrid::IsTicked(m_grid, row);
        // Nothing is stored and nothing is to be stored, for example after a tick was set and
        // taken away again. Only the mark is cleared. It also means that a change is never both
        // new and dropped.
        if (!ticked && !right) {
            StdRightGrid::SetChanged(m_grid, row, false);
            continue;
        }
        const bool isNew = right == nullptr;
        if (isNew) {
            fresh.push_back(std::make_unique<CStdRightRecord>());
            right = fresh.back().get();
            right->SetId(NewRowId(busSend));
        }
        if (ticked) {
            right->SetStandard(m_grid->GetCellName(row, 1));
            right->SetWorker(worker->id);
            right->SetVaildpos(m_grid->GetCellName(row, kTeethColumn));
        }
        changes.append({right, isNew, !ticked});
        // rows and changes grow together, so index i names the same row in both loops.
        rows << row;
    }
    if (!WaitedWrite::Run(this, busSend, [&](IDbRecordset *rs) { return StdRightQueries::StoreChanges(rs, changes); }))
        return false;
    // Reached only after the write succeeded, so the grid and m_rights are brought into line with
    // what was stored.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        CStdRightRecord *right = changes[i].right;
        if (changes[i].drop) {
            // The row lets go of the right first, then the list, and only then is the record
            // deleted, so neither is left with a dead pointer.
            SetRight(rows[i], nullptr);
            m_rights.List().removeOne(right);
            delete right;
        } else if (changes[i].isNew) {
            SetRight(rows[i], right);
        }
        StdRightGrid::SetChanged(m_grid, rows[i], false);
    }
    // Ownership of the new records passes to m_rights. None of them was deleted above, since a new
    // record always comes from a ticked row.
    for (std::unique_ptr<CStdRightRecord> &kept : fresh)
        m_rights.List().append(kept.release());
    ShowMessageBox(QStringLiteral("保存成功！"), Caption());
    SetDirty(false);
    return true;
}

void CDlgStdRight::reject()
{
    // A failed save keeps the dialog open with the edits in place.
    if (!AskSave())
        return;
    m_grid->DeleteNonFixedRows();
    m_rights.Clear();
    QDialog::reject();
}

// The copy takes the rights as stored, not unsaved ticks.
void CDlgStdRight::OnCopyToEmployees()
{
    const WORKER_ITEM *worker = ChosenWorker();
    if (!worker) {
        ShowMessageBox(QStringLiteral("请选择要复制权限的员工！"), Caption());
        return;
    }
    const int mask = StdRightGrid::ChosenMask(m_type);
    if (mask == 0)
        return;
    CDlgStdRightBatch batch(m_module.BusSend(), worker->id, mask, this);
    if (batch.DoModal() != QDialog::Accepted)
        return;
    // The window stays painted while the copies wait for the server.
    const PFN_BUS_SEND busSend = m_module.BusSend();
    // This copies the list of pointers, not the records, which still belong to m_rights and must
    // stay alive until the copying ends.
    const QList<CStdRightRecord *> rights = m_rights.List();
    const QStringList targets = batch.ChosenIds();
    CSaveWait wait(this, busSend);
    const std::optional<bool> copied = wait.RunFor<std::optional<bool>>(
        [&] { return StdRightQueries::CopyRights(busSend, rights, targets); }, {false, std::nullopt});
    // Three outcomes: no value without server trouble means no connection was obtained, any other
    // missing value or false shows the wait's own text, and true is success. The value is tested
    // for presence before it is read.
    if (!copied && !wait.ServerTrouble())
        ShowMessageBox(QStringLiteral("由于无法取得数据库连接，复制权限失败！"), Caption());
    else if (!copied || !*copied)
        ShowMessageBox(wait.FailureText(), Caption());
    else
        ShowMessageBox(QStringLiteral("复制成功！"), Caption());
}
