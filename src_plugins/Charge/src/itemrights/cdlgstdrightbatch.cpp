/*
 * Lets the user tick the employees who are to receive another employee's rights, and hands back
 * their ids; it stores nothing itself. The caller passes the source employee and a staff category,
 * runs DoModal, and reads ChosenIds after an accepted result. Choosing a category rebuilds the
 * rows, and OnCopy collects the ticked ones, asks for confirmation and accepts. The changed marks
 * set by the shared tick column are not read here.
 */
#include "cdlgstdrightbatch.h"

#include "controltext.h"
#include "stdrightgrid.h"

#include "gridctrl.h"
#include "gridmgr.h"
#include "listgrid.h"
#include "messagebox.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

const char kCaption[] = "提示";
const ListGridColumn kColumns[] = {{"", 30}, {"员工姓名", 100}};

} // namespace

CDlgStdRightBatch::CDlgStdRightBatch(PFN_BUS_SEND busSend, const QString &workerId, int mask, QWidget *parent)
    : QDialog(parent)
    , m_busSend(busSend)
    , m_workerId(workerId)
    , m_mask(mask)
    , m_type(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("批量复制当前员工的收费权限"));
    resize(300, 420);
    auto place = [this](QWidget *widget, int id, const QRect &rect) { PlaceControl(m_controls, widget, id, rect); };
    (new QLabel(QStringLiteral("选择类型"), this))->setGeometry(10, 10, 60, 24);
    place(m_type, 1062, QRect(75, 10, 120, 24));
    place(new QLabel(this), 3053, QRect(10, 40, 280, 20));
    auto *copy = new QPushButton(QStringLiteral("复制"), this);
    place(copy, 1181, QRect(100, 382, 90, 28));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    place(cancel, 2, QRect(200, 382, 90, 28));
    for (QPushButton *button : {copy, cancel})
        button->setAutoDefault(false);
    connect(m_type, &QComboBox::activated, this, &CDlgStdRightBatch::OnSelChangeType);
    connect(copy, &QPushButton::clicked, this, &CDlgStdRightBatch::OnCopy);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgStdRightBatch::~CDlgStdRightBatch() { delete m_gridMgr; }

int CDlgStdRightBatch::DoModal()
{
    OnInitDialog();
    return exec();
}

void CDlgStdRightBatch::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

void CDlgStdRightBatch::OnInitDialog()
{
    m_grid = new CGridCtrl(1, 2, 1, 0);
    m_gridMgr = new CGridMgr;
    // Ends 8 pixels above the buttons: 62 plus 312 is 374, and they start at 382.
    m_grid->Create(QRect(10, 62, 280, 312), this, 2121);
    m_grid->setObjectName(QStringLiteral("2121"));
    m_controls.insert(2121, m_grid);
    ListGrid::Setup(m_grid, m_gridMgr, kColumns);
    StdRightGrid::AddTickHeader(m_grid);
    connect(m_grid, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        if (nm.code == NM_CLICK)
            StdRightGrid::OnTickClick(m_grid, nm);
    });
    StdRightGrid::FillCategories(m_type);
    // Opens on the category the caller had chosen. A mask that is not in the list gives index -1,
    // and ChosenMask then returns 0.
    m_type->setCurrentIndex(m_type->findData(m_mask));
    OnSelChangeType();
}

// A category without the current employee keeps the line naming him.
void CDlgStdRightBatch::OnSelChangeType()
{
    // Ticks are lost with the rows, so the result can only hold employees of the category on
    // display.
    m_grid->DeleteNonFixedRows();
    for (const WORKER_ITEM &worker : StdRightGrid::ActiveWorkers(m_busSend, StdRightGrid::ChosenMask(m_type))) {
        if (worker.id == m_workerId) {
            SetControlText(Control(3053), QStringLiteral("当前员工是%1").arg(worker.name));
            continue;
        }
        const int row = StdRightGrid::AppendTickRow(m_grid);
        m_grid->SetItemText(row, 1, worker.name);
        m_grid->SetCellName(row, 1, worker.id);
    }
    m_grid->Refresh();
}

// The text "a;b;" gives a and b; the empty part after the last separator is skipped. Before OnCopy
// has collected anything the list is empty.
QStringList CDlgStdRightBatch::ChosenIds() const { return m_result.split(QLatin1Char(';'), Qt::SkipEmptyParts); }

void CDlgStdRightBatch::OnCopy()
{
    // Cleared on each attempt, so ids gathered before a declined confirmation are not added twice.
    m_result.clear();
    for (int row = m_grid->GetFixedRowCount(); row < m_grid->GetRowCount(); ++row) {
        if (StdRightGrid::IsTicked(m_grid, row))
            m_result += m_grid->GetCellName(row, 1) + QLatin1Char(';');
    }
    const QString caption = QString::fromUtf8(kCaption);
    if (m_result.isEmpty()) {
        ShowMessageBox(QStringLiteral("请选择需要的员工！"), caption);
        return;
    }
    if (!AskYesNo(QStringLiteral("确定要将当前员工的权限复制给选中的员工吗?"), caption))
        return;
    ShowMessageBox(QStringLiteral("开始复制当前员工的权限，该过程将可能持续一段时间，请耐心等候！"), caption);
    accept();
}
