// Grid rows: column 0 keeps the id of the employee's right on the standard
// as its cell name ("" for none), column 1 the employee's id, column 2 the
// tooth list.
#include "cdlgstdright_s.h"

#include "chargemodule.h"
#include "controltext.h"
#include "newrowid.h"
#include "recordwrite.h"
#include "stdrightgrid.h"
#include "stdrightqueries.h"
#include "waitedwrite.h"

#include "gridcellteech.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "listgrid.h"
#include "messagebox.h"
#include "recordsetlease.h"
#include "systemtexts.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <memory>
#include <vector>

namespace {

const char kStdRightSCaption[] = "提示";
constexpr int kStdRightSTeethColumn = 2;
// The order fixes the column numbers used below: tick box, employee, teeth. The widths add up to
// 230, inside the 281 pixels of the grid.
const ListGridColumn kStdRightSColumns[] = {{"", 30}, {"员工姓名", 100}, {"有效牙位", 100}};

} // namespace

CDlgStdRight_S::CDlgStdRight_S(CChargeModule &module, const QString &standardId, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
    , m_standardId(standardId)
    , m_type(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("收费标准权限设置"));
    resize(300, 460);
    auto place = [this](QWidget *widget, int id, const QRect &rect) { PlaceControl(m_controls, widget, id, rect); };
    (new QLabel(QStringLiteral("选择类型"), this))->setGeometry(10, 10, 60, 24);
    place(m_type, 1062, QRect(75, 10, 120, 24));
    place(new QLabel(this), 3053, QRect(10, 40, 280, 20));
    auto *save = new QPushButton(QStringLiteral("保 存"), this);
    place(save, 1181, QRect(100, 422, 90, 28));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    place(cancel, 2, QRect(200, 422, 90, 28));
    // With autoDefault off a focused button leaves Enter to the dialog, which ignores it in
    // keyPressEvent.
    for (QPushButton *button : {save, cancel})
        button->setAutoDefault(false);
    // Off until OnGridNotify sees a change. The button's state is not consulted on closing, so
    // cancel goes straight to QDialog::reject.
    save->setEnabled(false);
    connect(m_type, &QComboBox::activated, this, &CDlgStdRight_S::OnSelChangeType);
    connect(save, &QPushButton::clicked, this, &CDlgStdRight_S::OnSave);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The rows hold ids and teeth as text and no pointers to records, so the grid needs no emptying
// here. Only the manager, which is no child widget, is deleted by hand.
CDlgStdRight_S::~CDlgStdRight_S() { delete m_gridMgr; }

int CDlgStdRight_S::DoModal()
{
    OnInitDialog();
    return exec();
}

void CDlgStdRight_S::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

void CDlgStdRight_S::OnInitDialog()
{
    m_grid = new CGridCtrl(1, 3, 1, 0);
    m_gridMgr = new CGridMgr;
    // The bottom edge follows the save button: it starts at y 422, so the grid runs from 62 to
    // 417.
    m_grid->Create(QRect(QPoint(10, 62), QPoint(290, Control(1181)->y() - 5)), this, 2121);
    m_grid->setObjectName(QStringLiteral("2121"));
    m_controls.insert(2121, m_grid);
    ListGrid::Setup(m_grid, m_gridMgr, kStdRightSColumns);
    m_grid->SetEditable(true);
    StdRightGrid::AddTickHeader(m_grid);
    connect(m_grid, &CGridCtrl::notify, this, &CDlgStdRight_S::OnGridNotify);
    // A stopped standard shows no name; its rights are still kept by id.
    CStandardRecord *standard = m_module.Standards().FindStandard(m_standardId);
    SetControlText(Control(3053), standard ? standard->GetName() : QString());
    StdRightGrid::FillCategories(m_type);
    m_type->setCurrentIndex(0);
    // Setting the index by code raises no activated signal, so the first list is filled by a
    // direct call, after the grid exists.
    OnSelChangeType();
}

// Lists the employees of the category first, then lays the standard's stored rights over their
// rows. Unsaved ticks of the former category go with its rows.
void CDlgStdRight_S::OnSelChangeType()
{
    m_grid->DeleteNonFixedRows();
    for (const WORKER_ITEM &worker : StdRightGrid::ActiveWorkers(m_module.BusSend(), StdRightGrid::ChosenMask(m_type))) {
        const int row = StdRightGrid::AppendTickRow(m_grid);
        m_grid->SetItemText(row, 1, worker.name);
        m_grid->SetCellName(row, 1, worker.id);
        m_grid->SetItemState(row, 1, m_grid->GetItemState(row, 1) | GVIS_READONLY);
        m_grid->SetCellType<CGridCellTeech>(row, kStdRightSTeethColumn);
    }
    // The loaded records live only until this method returns, so everything the rows need later is
    // copied into cell names.
    CRecordCache<CStdRightRecord> rights;
    StdRightQueries::LoadForStandard(m_module.BusSend(), m_standardId, rights);
    for (CStdRightRecord *right : rights.List()) {
        for (int row = m_grid->GetFixedRowCount(); row < m_grid->GetRowCount(); ++row) {
            // A right whose employee is not in this category finds no row and is passed over. If
            // an employee has several rights on the standard, the later ones overwrite the
            // earlier, and the id of the last is kept.
            if (m_grid->GetCellName(row, 1) != right->GetWorker())
                continue;
            StdRightGrid::SetTicked(m_grid, row, true);
            m_grid->SetCellName(row, kStdRightSTeethColumn, right->GetVaildpos());
            m_grid->SetCellName(row, 0, right->GetId());
            break;
        }
    }
    m_grid->Refresh();
}

void CDlgStdRight_S::OnGridNotify(const NM_GRIDVIEW &nm)
{
    // OnTickClick changes marks and, in the header, ticks, so it must run for clicks only; the
    // order of the test ensures that.
    bool changed = nm.code == NM_CLICK && StdRightGrid::OnTickClick(m_grid, nm);
    if (nm.code == GVN_ENDLABELEDIT && nm.iColumn == kStdRightSTeethColumn && nm.iRow >= m_grid->GetFixedRowCount()) {
        // A finished tooth edit marks the row without comparing the teeth with the stored ones,
        // and does not tick it.
        StdRightGrid::SetChanged(m_grid, nm.iRow, true);
        changed = true;
    }
    if (changed)
        Control(1181)->setEnabled(true);
}

// Every changed row in one transaction; when it fails each row stays marked
// and "保 存" stays on for another try.
void CDlgStdRight_S::OnSave()
{
    const PFN_BUS_SEND busSend = m_module.BusSend();
    // Owns the records that changes points to, and must outlive the write below.
    std::vector<std::unique_ptr<CStdRightRecord>> records;
    QList<StdRightQueries::RightChange> changes;
    QList<int> rows;
    for (int row = m_grid->GetFixedRowCount(); row < m_grid->GetRowCount(); ++row) {
        if (!StdRightGrid::IsChanged(m_grid, row))
            continue;
        const QString id = m_grid->GetCellName(row, 0);
        const bool ticked = StdRightGrid::IsTicked(m_grid, row);
        // Without a tick and without a stored id there is nothing to insert or delete, even if
        // teeth were entered, so only the mark is cleared.
        if (!ticked && id.isEmpty()) {
            StdRightGrid::SetChanged(m_grid, row, false);
            continue;
        }
        auto right = std::make_unique<CStdRightRecord>();
        // A stored right keeps its id; only a row without one gets a new id. The grid learns that
        // id after the write, so a retry after a failure asks for another.
        right->SetId(id.isEmpty() ? NewRowId(busSend) : id);
        right->SetWorker(m_grid->GetCellName(row, 1));
        right->SetVaildpos(m_grid->GetCellName(row, kStdRightSTeethColumn));
        right->SetStandard(m_standardId);
        // The pointer is taken before the record moves into the vector. It stays valid because the
        // move hands over ownership and leaves the record where it is.
        changes.append({right.get(), id.isEmpty(), !ticked});
        records.push_back(std::move(right));
        rows << row;
    }
    if (!WaitedWrite::Run(this, busSend, [&](IDbRecordset *rs) { return StdRightQueries::StoreChanges(rs, changes); }))
        return;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The id cell decides whether the next save inserts or updates. A dropped row goes back to
        // "", so ticking it again creates a new right; a stored row keeps its id.
        m_grid->SetCellName(rows[i], 0, changes[i].drop ? QString() : changes[i].right->GetId());
        StdRightGrid::SetChanged(m_grid, rows[i], false);
    }
    ShowMessageBox(QStringLiteral("保存成功！"), QString::fromUtf8(kStdRightSCaption));
    Control(1181)->setEnabled(false);
}
