// See reviewstatframe.h. The grouped rows come ordered by branch, staff and
// state; a branch's subtotal row closes its staff rows as soon as the next
// branch begins. Directory loops end with a message instead of recursing.
#include "reviewstatframe.h"

#include "buttonrow.h"
#include "reviewsections.h"

#include "checkright.h"
#include "gridctrl.h"
#include "gridtypes.h"
#include "hostnow.h"
#include "listgrid.h"
#include "messagebox.h"
#include "nettleby.h"
#include "recordsetlease.h"
#include "workername.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kStatRightOwnBranch = 1862;
constexpr int kBranchOrganisation = 4;
// Item data on column 0 that sets a subtotal row apart from staff rows; StaffRow and AddUp both
// depend on it.
constexpr int kSubtotalMark = 1;
const QColor kSubtotalColour(254, 250, 201);
const QColor kTotalColour(253, 245, 151);
const QString kBranchRoot = QStringLiteral("请选择域...");
const QString kBrokenDirectory = QStringLiteral("数据损坏，请联系软件厂商!");

// The root's text is the first step of the path, so the item goes in below the root: a path of A/B
// becomes 请选择域.../A/B.
QString BranchPath(PFN_BUS_SEND busSend, const QString &id)
{
    QString path;
    const QByteArray key = id.toUtf8();
    BusSend<PM_ORG_GET_PATH>(busSend, key.constData(), &path);
    return kBranchRoot + QLatin1Char('/') + path;
}

// The result points into the directory list itself and is null for an unknown id. Tree items keep
// such pointers as their data, so the list has to outlive the tree.
DOMAIN_ITEM *FindBranch(DOMAIN_LIST *domains, const QString &id)
{
    if (!domains)
        return nullptr;
    for (DOMAIN_ITEM *item : *domains) {
        if (item && item->id == id)
            return item;
    }
    return nullptr;
}

} // namespace

CReviewStatFrame::CReviewStatFrame(PFN_BUS_SEND busSend, const ReviewStatKind &kind, QWidget *parent)
    : QDialog(parent)
    , m_busSend(busSend)
    , m_kind(kind)
{
    setWindowTitle(QString::fromUtf8(kind.title));
    int32_t headOffice = 0;
    BusSend<PM_HOST_IS_HEAD_OFFICE>(m_busSend, 0, &headOffice);
    m_headOffice = headOffice != 0;
    // Column of the staff name: 1 at the head office, where column 0 holds the branch, else 0. The
    // other positions follow from it: total at +1, the three counts at +2 to +4, rate at +5.
    m_first = m_headOffice ? 1 : 0;
    const QDateTime now = HostNow(m_busSend);
    const QDate end = now.isValid() ? now.date() : QDate::currentDate();
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    // The range starts as the current month up to today. When the host gives no valid time it runs
    // from 2000-01-01 to this computer's date.
    m_from = new QDateEdit(now.isValid() ? QDate(end.year(), end.month(), 1) : QDate(2000, 1, 1), this);
    m_from->setObjectName(QStringLiteral("from"));
    m_to = new QDateEdit(end, this);
    m_to->setObjectName(QStringLiteral("to"));
    for (QDateEdit *picker : {m_from, m_to}) {
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        picker->setCalendarPopup(true);
    }
    top->addWidget(m_from);
    top->addWidget(new QLabel(QStringLiteral("到"), this));
    top->addWidget(m_to);
    m_branches = new Nettleby(this);
    m_branches->setObjectName(QStringLiteral("branches"));
    m_branches->setMinimumWidth(240);
    m_branches->setVisible(false);
    top->addWidget(m_branches);
    AddButtons<CReviewStatFrame>(top, this, this,
                                 {{"统计", "count", &CReviewStatFrame::OnStatistic},
                                  {"导出", "export", &CReviewStatFrame::OnExport},
                                  {"打印", "print", &CReviewStatFrame::OnPrint}});
    top->addStretch();
    layout->addLayout(top);
    BuildGrid();
    layout->addWidget(m_grid, 1);
    resize(760, 480);
    if (m_headOffice)
        BuildBranchTree();
}

void CReviewStatFrame::BuildGrid()
{
    m_grid = new CGridCtrl;
    m_grid->Create(QRect(), this, 2000);
    m_grid->setObjectName(QStringLiteral("grid"));
    ListGrid::SetLook(m_grid, &m_mgr);
    // The four are the total and three counts. At the head office with a rate this makes 1 + 1 + 4
    // + 1 = 7 columns, elsewhere without one 5.
    const int columns = m_first + 1 + 4 + (m_kind.rate ? 1 : 0);
    ListGrid::SetHeaderSize(m_grid, columns);
    if (m_headOffice)
        ListGrid::SetHeaderCell(m_grid, 0, "域", 80);
    ListGrid::SetHeaderCell(m_grid, m_first, m_kind.staffHeader, 80);
    for (int i = 0; i < 4; ++i)
        ListGrid::SetHeaderCell(m_grid, m_first + 1 + i, m_kind.countHeaders[i], m_kind.widths[i]);
    if (m_kind.rate)
        ListGrid::SetHeaderCell(m_grid, m_first + 5, "满意率(%)", 90);
}

void CReviewStatFrame::BuildBranchTree()
{
    m_branches->SetHasCheckboxes(true);
    m_branches->setVisible(true);
    QStandardItem *root = m_branches->AddString(kBranchRoot);
    m_branches->SelectString(kBranchRoot);
    // The directory has to be fetched before either way of filling the tree, as both search
    // m_domains.
    BusSend<PM_ORG_GET_DOMAINS>(m_busSend, 0, &m_domains);
    QString section;
    BusSend<PM_STAFF_GET_USER_SECTION>(m_busSend, 0, &section);
    QSet<QString> visited;
    if (CheckRight(m_busSend, kStatRightOwnBranch, false) && !section.isEmpty())
        AddUserBranch(section);
    else
        FillBranchTree(QString(), visited);
    m_branches->ExpandBranch(root);
}

// The user's branch under its ancestors; each ancestor item carries its branch.
void CReviewStatFrame::AddUserBranch(const QString &section)
{
    DOMAIN_ITEM *branch = FindBranch(m_domains, section);
    if (!branch)
        return;
    // Adding the full path also gives the item its ancestors as parents, which carry no branch
    // data until the loop below sets it.
    QStandardItem *item = m_branches->AddString(BranchPath(m_busSend, branch->id));
    m_branches->SetItemData(item, reinterpret_cast<intptr_t>(branch));
    m_branches->SelectString(BranchPath(m_busSend, branch->id));
    // The set starts with the user's own branch, so a descendant that leads back to it is caught
    // as a loop.
    QSet<QString> visited{branch->id};
    if (!FillBranchTree(branch->id, visited))
        return;
    QStandardItem *above = item->parent();
    // Two climbs in step, one through the parent ids of the directory and one through the tree
    // items; the walk ends when either runs out, for instance at the top branch, whose parent id
    // is not found.
    for (DOMAIN_ITEM *ancestor = FindBranch(m_domains, branch->parent); ancestor && above;
         ancestor = FindBranch(m_domains, ancestor->parent), above = above->parent()) {
        if (visited.contains(ancestor->id)) {
            ShowMessageBox(kBrokenDirectory, windowTitle());
            return;
        }
        visited.insert(ancestor->id);
        m_branches->SetItemData(above, reinterpret_cast<intptr_t>(ancestor));
    }
}

// Depth first; false when the directory loops (a branch met twice).
bool CReviewStatFrame::FillBranchTree(const QString &parentId, QSet<QString> &visited)
{
    if (!m_domains)
        return true;
    for (DOMAIN_ITEM *branch : *m_domains) {
        // An empty parentId selects the top branches. The upper 16 bits of kind hold the type:
        // 0x00040001 >> 16 is 4 and passes, while other types are skipped together with whatever
        // lies below them.
        if (!branch || branch->parent != parentId || (branch->kind >> 16) != kBranchOrganisation)
            continue;
        if (visited.contains(branch->id)) {
            ShowMessageBox(kBrokenDirectory, windowTitle());
            return false;
        }
        visited.insert(branch->id);
        QStandardItem *item = m_branches->AddString(BranchPath(m_busSend, branch->id));
        m_branches->SetItemData(item, reinterpret_cast<intptr_t>(branch));
        // A loop found deeper down ends all levels at once, so the message appears a single time.
        if (!FillBranchTree(branch->id, visited))
            return false;
    }
    return true;
}

int CReviewStatFrame::CountCell(int row, int column) const
{
    // An empty cell reads as 0, so a count that was not yet written can be added to.
    return m_grid->GetItemText(row, column).toInt();
}

int CReviewStatFrame::StaffRow(const QString &section, const QString &staff)
{
    // Row 0 is the header. Rows are matched by the ids kept as cell names, not by the names shown,
    // so two people of the same name keep separate rows. At the head office the branch must match
    // too, which gives someone active in two branches a row in each.
    for (int row = 1; row < m_grid->GetRowCount(); ++row) {
        if (m_grid->GetItemData(row, 0) == kSubtotalMark)
            continue;
        if (m_grid->GetCellName(row, m_first) == staff && (!m_headOffice || m_grid->GetCellName(row, 0) == section))
            return row;
    }
    const int row = m_grid->InsertRow(QString());
    if (m_headOffice) {
        QString name;
        const QByteArray id = section.toUtf8();
        BusSend<PM_ORG_GET_NAME>(m_busSend, id.constData(), &name);
        m_grid->SetItemText(row, 0, name);
        m_grid->SetCellName(row, 0, section);
    }
    m_grid->SetItemText(row, m_first, GetWorkerName(m_busSend, staff));
    m_grid->SetCellName(row, m_first, staff);
    return row;
}

void CReviewStatFrame::AddSubtotal(const QString &section)
{
    QString name;
    const QByteArray id = section.toUtf8();
    BusSend<PM_ORG_GET_NAME>(m_busSend, id.constData(), &name);
    // The row is only placed and marked here; AddUp fills in its figures once all rows stand.
    const int row = m_grid->InsertRow(name);
    m_grid->SetItemText(row, 1, QStringLiteral("小计"));
    m_grid->SetItemData(row, 0, kSubtotalMark);
    for (int col = 0; col < m_grid->GetColumnCount(); ++col)
        m_grid->SetItemBkColour(row, col, kSubtotalColour);
}

void CReviewStatFrame::OnStatistic()
{
    const QDate from = m_from->date(), to = m_to->date();
    if (!from.isValid() || !to.isValid())
        return;
    if (from > to) {
        ShowMessageBox(QStringLiteral("请输入的时间前者小于后者"), windowTitle());
        return;
    }
    QString condition;
    if (m_headOffice) {
        condition = ReviewSections::BuildSectionCondition(m_busSend, *m_branches);
        // Stopped here because the statements take an empty condition for a desk outside the head
        // office and would then return no section column.
        if (condition.isEmpty()) {
            ShowMessageBox(QStringLiteral("请选择域！"), windowTitle());
            return;
        }
    }
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return;
    const int found = rs.Query(m_kind.statement(from.toString(QStringLiteral("yyyyMMdd")),
                                                to.toString(QStringLiteral("yyyyMMdd")), condition));
    m_grid->DeleteNonFixedRows();
    // The head office's own rows (no branch) close with a subtotal of their
    // own rather than joining the next branch's.
    QString current;
    bool started = false;
    for (int i = 0; i < found; ++i, rs->MoveNext()) {
        const QString section = m_headOffice ? rs.Field("section") : QString();
        if (m_headOffice) {
            // started keeps the first row from closing a branch that was not yet open; current
            // alone cannot tell, since an empty section is a real group. With sections a, a, b the
            // subtotal of a is added when b arrives, and that of b after the loop.
            if (started && section != current)
                AddSubtotal(current);
            started = true;
            current = section;
        }
        // The row is made before the column is known, so staff whose states have no column still
        // appear.
        const int row = StaffRow(section, rs.Field("staff"));
        const int column = m_kind.countColumn(rs.Field("contentment").toInt());
        if (column >= 0) {
            const int cell = m_first + 2 + column;
            // Added to the cell instead of overwriting it, because several states may share a
            // column: workload grades 0, 1 and 2 with sums 4, 3 and 1 end as 8.
            m_grid->SetItemText(row, cell, QString::number(CountCell(row, cell) + rs.Field("sum").toInt()));
        }
    }
    if (m_headOffice && started)
        AddSubtotal(current);
    AddUp();
}

// Subtotals from the rows above them, the total from the subtotals (at the
// head office) or from every row, then each row's total and rate.
void CReviewStatFrame::AddUp()
{
    int sums[3] = {};
    // Running sums since the last subtotal. Staff rows with 2 and 3 give a subtotal of 5 and start
    // again from 0; a next branch with 4 gives 4, and the total becomes 9.
    int since[3] = {};
    for (int row = 1; row < m_grid->GetRowCount(); ++row) {
        const bool subtotal = m_grid->GetItemData(row, 0) == kSubtotalMark;
        for (int c = 0; c < 3; ++c) {
            const int cell = m_first + 2 + c;
            if (subtotal) {
                m_grid->SetItemText(row, cell, QString::number(since[c]));
                since[c] = 0;
            } else {
                since[c] += CountCell(row, cell);
            }
            // At the head office the staff rows are left out of the total, as their subtotal
            // already contains them. The subtotal cell was written just above, so it can be read
            // back here.
            if (subtotal || !m_headOffice)
                sums[c] += CountCell(row, cell);
        }
    }
    // Inserted after the summing loop, so that the loop does not take the total row for another
    // staff row.
    const int total = m_grid->InsertRow(QStringLiteral("合计"));
    for (int c = 0; c < 3; ++c)
        m_grid->SetItemText(total, m_first + 2 + c, QString::number(sums[c]));
    for (int col = 0; col < m_grid->GetColumnCount(); ++col)
        m_grid->SetItemBkColour(total, col, kTotalColour);
    // Staff, subtotal and total rows are all finished from their own counts, so a summed rate is
    // weighted: 1 of 1 and 1 of 3 give 2 of 4, 50.0%, not the mean of the two rates.
    for (int row = 1; row < m_grid->GetRowCount(); ++row)
        FinishRow(row);
    // Columns fit their texts; a hidden column (width 0) stays hidden.
    for (int col = 0; col < m_grid->GetColumnCount(); ++col) {
        if (m_grid->GetColumnWidth(col) > 0)
            m_grid->AutoSizeColumn(col);
    }
    m_grid->Refresh();
}

// Works from the three counts in the row, so they must be final before the call. Counts of 6, 3
// and 1 give a total of 10 and a rate of 90.0%. A row with total 0 gets an empty rate, which also
// avoids dividing by zero.
void CReviewStatFrame::FinishRow(int row)
{
    const int counts[3] = {CountCell(row, m_first + 2), CountCell(row, m_first + 3), CountCell(row, m_first + 4)};
    const int total = counts[0] + counts[1] + counts[2];
    m_grid->SetItemText(row, m_first + 1, QString::number(total));
    if (m_kind.rate) {
        m_grid->SetItemText(row, m_first + 5,
                            total > 0 ? QString::asprintf("%.1f%%", (counts[0] + counts[1]) * 100.0 / total) : QString());
    }
    for (int col = m_first + 1; col < m_grid->GetColumnCount(); ++col)
        m_grid->SetItemFormat(row, col, GridFormat::Right | GridFormat::VCenter | GridFormat::SingleLine);
}

void CReviewStatFrame::OnExport()
{
    ExportTo(QString());
}

bool CReviewStatFrame::ExportTo(const QString &path)
{
    return m_mgr.ExportToExcel(path);
}

void CReviewStatFrame::OnPrint()
{
    m_grid->Print();
}
