/*
 * Counts the records per staff member for a date range and shows them in a grid, with first and
 * return visits in separate columns. The constructor sets up the inputs and, for the head office,
 * the branch tree. Run checks the input, fetches the counts, turns them into rows and leaves the
 * adding up to FillSums. At the head office the grid has a branch column in front, so column
 * numbers are worked out from the name column, and m_headOffice must agree with the columns set
 * up. Ids are kept as cell names beside the visible texts, and subtotal rows are marked through
 * their item data.
 */
#include "cnumstat.h"

#include "numstatdata.h"
#include "treatmentbus.h"
#include "treatmenthelpers.h"

#include "checkright.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "listgrid.h"
#include "messagebox.h"
#include "nettleby.h"
#include "workername.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItem>
#include <QVBoxLayout>

namespace {

constexpr int kRightOwnBranch = 1862;   // staff scope limited to the user's own branch
constexpr int kBranchKind = 4;          // directory entries that are branches
// Item data in column 0 of a subtotal row; FindRow and FillSums tell such rows from staff rows by
// it.
constexpr intptr_t kSubtotalMark = 1;
const QColor kTotalColour(253, 245, 151);
const QColor kSubtotalColour(254, 250, 201);
constexpr unsigned kCountFormat = GridFormat::Right | GridFormat::VCenter | GridFormat::SingleLine;

// Root of the branch tree and also the first part of each path from BranchPath; with a different
// text there the branches would not hang below this root.
const QString kRootEntry = QStringLiteral("请选择域...");

QString BranchName(const QString &id)
{
    return AskText<PM_ORG_GET_NAME>(TreatmentBus(), id);
}

} // namespace

CNumStat::CNumStat(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
    , m_from(new QDateEdit(this))
    , m_to(new QDateEdit(this))
    , m_kind(new QComboBox(this))
    , m_branches(new Nettleby(this))
    , m_title(new QLabel(this))
    , m_gridMgr(std::make_unique<CGridMgr>())
    , m_grid(new CGridCtrl)
{
    setWindowTitle(QStringLiteral("病历统计"));
    QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.isValid() ? now.date() : QDate(2000, 1, 1);
    // The range starts as the current month so far: opened on 17 May, it runs from 1 May to 17
    // May.
    m_from->setDate(QDate(today.year(), today.month(), 1));
    m_to->setDate(today);
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    // The items keep the order of StaffKinds, because Run looks the kind up by the box's index.
    for (const NumStatData::StaffKind &kind : NumStatData::StaffKinds())
        m_kind->addItem(QString::fromUtf8(kind.caption), kind.value);
    m_kind->setCurrentIndex(0);

    auto *run = new QPushButton(QStringLiteral("统计"), this);
    auto *excel = new QPushButton(QStringLiteral("导出"), this);
    auto *print = new QPushButton(QStringLiteral("打印"), this);
    run->setDefault(true);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("从"), this));
    top->addWidget(m_from);
    top->addWidget(new QLabel(QStringLiteral("到"), this));
    top->addWidget(m_to);
    top->addWidget(m_kind);
    top->addWidget(m_branches);
    top->addWidget(run);
    top->addWidget(excel);
    top->addWidget(print);
    top->addStretch();
    layout->addLayout(top);
    layout->addWidget(m_title);
    // The grid was made without a parent; adding it to the dialog's layout gives it one, and with
    // that an owner.
    layout->addWidget(m_grid, 1);
    resize(760, 520);

    ListGrid::SetLook(m_grid, m_gridMgr.get());
    m_grid->SetHeaderSort(true);
    m_grid->SetDefCellHeight(19);
    // Remembered so that Run can notice a change and set the columns up again.
    m_headOffice = IsHeadOffice();
    SetupColumns(m_headOffice);
    m_branches->setMinimumWidth(180);
    m_branches->setVisible(m_headOffice);
    if (m_headOffice)
        FillBranches();

    connect(run, &QPushButton::clicked, this, &CNumStat::Run);
    connect(excel, &QPushButton::clicked, this, &CNumStat::ExportToExcel);
    // The lambda drops the signal's bool, which does not fit Print's printer parameter, and lets
    // the default null apply.
    connect(print, &QPushButton::clicked, this, [this] { Print(); });
}

CNumStat::~CNumStat() = default;

void CNumStat::SetupColumns(bool headOffice)
{
    // The branch column only for the head office.
    static const ListGridColumn kColumns[] = {
        {"域", 120}, {"姓名", 100}, {"病历总数", 100}, {"初诊病历数", 100}, {"复诊病历数", 100}};
    m_grid->DeleteAllItems();
    // Without the branch column the others move one to the left: the name is column 1 at the head
    // office and column 0 elsewhere.
    ListGrid::SetHeader(m_grid, std::span(kColumns).subspan(headOffice ? 0 : 1));
}

// Returns null for an unknown id. The pointer belongs to the directory, not to the caller.
const DOMAIN_ITEM *CNumStat::FindBranch(const QString &id) const
{
    for (const DOMAIN_ITEM *domain : m_domains) {
        if (domain && domain->id == id)
            return domain;
    }
    return nullptr;
}

QString CNumStat::BranchPath(const DOMAIN_ITEM *branch) const
{
    return kRootEntry + QLatin1Char('/') + AskText<PM_ORG_GET_PATH>(TreatmentBus(), branch->id);
}

// The directory hands out a tree; a branch met twice means a loop in the
// stored table, and the filling stops there.
bool CNumStat::AddSubBranches(const QString &parentId, QSet<QString> &seen)
{
    for (const DOMAIN_ITEM *domain : m_domains) {
        // The upper 16 bits of kind hold the sort of entry: 0x00040001 shifted right by 16 gives
        // 4, a branch. Entries of other sorts are passed over together with what hangs below them.
        if (!domain || domain->parent != parentId || (domain->kind >> 16) != kBranchKind)
            continue;
        if (domain->parent == domain->id || seen.contains(domain->id)) {
            ShowMessageBox(QStringLiteral("数据损坏，请联系软件厂商!"), QString());
            // Each level of the recursion hands false on, so the message appears once and the
            // whole filling ends. Branches added up to then stay in the tree.
            return false;
        }
        // Noted before going down, so that a descendant leading back here is caught instead of
        // recursing without end.
        seen.insert(domain->id);
        m_branches->SetItemData(m_branches->AddString(BranchPath(domain)), reinterpret_cast<intptr_t>(domain));
        if (!AddSubBranches(domain->id, seen))
            return false;
    }
    return true;
}

void CNumStat::FillBranches()
{
    DOMAIN_LIST *domains = nullptr;
    BusSend<PM_ORG_GET_DOMAINS>(TreatmentBus(), 0, &domains);
    // Copies the list but not the entries, which the tree items and FindBranch go on pointing to.
    // No answer gives an empty list.
    m_domains = domains ? *domains : DOMAIN_LIST();
    m_branches->SetHasCheckboxes(true);
    QStandardItem *root = m_branches->AddString(kRootEntry);
    m_branches->SetItemData(root, 0);
    m_branches->SelectString(QString::fromLatin1(Nettleby::RootString));
    QSet<QString> seen;
    if (!CheckRight(TreatmentBus(), kRightOwnBranch, false)) {
        // Top-level branches have an empty parent id, so this start takes in the whole tree.
        AddSubBranches(QString(), seen);
    } else {
        QString section;
        BusSend<PM_STAFF_GET_USER_SECTION>(TreatmentBus(), 0, &section);
        // An empty or unknown section adds no branch, and the tree keeps its root entry alone.
        const DOMAIN_ITEM *own = section.isEmpty() ? nullptr : FindBranch(section);
        if (own) {
            m_branches->SetItemData(m_branches->AddString(BranchPath(own)), reinterpret_cast<intptr_t>(own));
            m_branches->SelectString(BranchPath(own));
            // The own branch is added by hand, so it has to be noted here for a loop back to it to
            // be recognised.
            seen.insert(own->id);
            AddSubBranches(own->id, seen);
            // The ancestors' entries, made by the path, get their branches.
            QSet<QString> walked{own->id};
            // Climbs from parent to parent. An unknown parent or one already walked ends the
            // climb, so a loop in the parent ids cannot keep it going.
            for (const DOMAIN_ITEM *at = own; !at->parent.isEmpty();) {
                const DOMAIN_ITEM *up = FindBranch(at->parent);
                if (!up || walked.contains(up->id))
                    break;
                walked.insert(up->id);
                m_branches->SetItemData(m_branches->AddString(BranchPath(up)), reinterpret_cast<intptr_t>(up));
                at = up;
            }
        }
    }
    m_branches->ExpandBranch(root);
}

void CNumStat::Run()
{
    const QDate from = m_from->date();
    const QDate to = m_to->date();
    if (!from.isValid() || !to.isValid())
        return;
    if (from > to) {
        ShowMessageBox(QStringLiteral("开始日期应该小于等于结束日期！"), QString());
        return;
    }
    // With no current item the index is -1, and qMax turns it into the first kind.
    const NumStatData::StaffKind kind = NumStatData::StaffKinds().value(qMax(0, m_kind->currentIndex()));
    const QString caption = QString::fromUtf8(kind.caption);
    m_title->setText(QStringLiteral("从%1到%2,%3的初复诊病历统计(注：无任何病历记录的不列出)")
                         .arg(TitleDate(from), TitleDate(to), caption));
    const bool headOffice = IsHeadOffice();
    // The answer may differ from the one at construction. Columns and m_headOffice change together
    // here, because FindRow and FillSums derive their column numbers from the member.
    if (headOffice != m_headOffice) {
        m_headOffice = headOffice;
        SetupColumns(headOffice);
        m_branches->setVisible(headOffice);
        // A tree that already has its root was filled earlier; filling it again would repeat the
        // work.
        if (headOffice && !m_branches->GetTree()->GetRootItem())
            FillBranches();
    }
    QString condition;
    if (headOffice) {
        condition = BuildSectionCondition(m_branches);
        // Has to stop here: NumStatData::Counts takes an empty condition as a request for the
        // records without a branch.
        if (condition.isEmpty()) {
            ShowMessageBox(QStringLiteral("请选择域！"), QString());
            return;
        }
    }
    const int nameCol = headOffice ? 1 : 0;
    m_grid->SetItemText(0, nameCol, caption);
    QList<NumStatData::Count> counts;
    // The old rows are deleted after this call, so they stay in the grid when there is no
    // connection.
    if (!NumStatData::Counts(kind, from.toString(QStringLiteral("yyyyMMdd")), to.toString(QStringLiteral("yyyyMMdd")),
                             condition, counts))
        return;
    m_grid->DeleteNonFixedRows();
    // Records without a branch are a group of their own, so "remembered"
    // needs a state apart from the empty id.
    bool remembered = false;
    QString lastSection;
    for (const NumStatData::Count &count : std::as_const(counts)) {
        if (headOffice) {
            // The counts come ordered by branch, so a change of section closes a group. For
            // sections A, A, B the subtotal of A goes in just before the first row of B, and that
            // of B after the loop.
            if (remembered && lastSection != count.section)
                AddSubtotal(lastSection);
            remembered = true;
            lastSection = count.section;
        }
        // First and return visits of one person arrive as separate counts; the second finds the
        // row the first one made.
        int row = FindRow(count.section, count.staff);
        if (row < 0) {
            row = m_grid->InsertRow(headOffice ? BranchName(count.section) : QString());
            if (headOffice)
                m_grid->SetCellName(row, 0, count.section);
            m_grid->SetItemText(row, nameCol, GetWorkerName(TreatmentBus(), count.staff));
            // The id goes in as the cell name because FindRow compares ids. Two people with the
            // same name thus keep separate rows.
            m_grid->SetCellName(row, nameCol, count.staff);
        }
        // Odd origin values fall into the same cell: add, never overwrite.
        const int col = nameCol + (count.first ? 2 : 3);
        // An empty cell reads as 0, so the first count is simply stored.
        const QString old = m_grid->GetItemText(row, col);
        m_grid->SetItemText(row, col, QString::number(old.toInt() + count.sum));
    }
    // Closes the last branch, which no change of section follows. Without counts, or outside the
    // head office, nothing was remembered and no subtotal is added.
    if (remembered)
        AddSubtotal(lastSection);
    FillSums();
    m_grid->Refresh();
}

int CNumStat::FindRow(const QString &section, const QString &staff) const
{
    const int nameCol = m_headOffice ? 1 : 0;
    // Row 0 is the header.
    for (int row = 1; row < m_grid->GetRowCount(); ++row) {
        if (m_grid->GetItemData(row, 0) == kSubtotalMark)
            continue;
        if (m_grid->GetCellName(row, nameCol) == staff && (!m_headOffice || m_grid->GetCellName(row, 0) == section))
            return row;
    }
    return -1;
}

void CNumStat::AddSubtotal(const QString &section)
{
    const int row = m_grid->InsertRow(BranchName(section));
    // The name column is 1 here because Run adds subtotals at the head office alone. The figures
    // are left blank for FillSums.
    m_grid->SetItemText(row, 1, QStringLiteral("小计"));
    m_grid->SetItemData(row, 0, kSubtotalMark);
    for (int col = 0; col < m_grid->GetColumnCount(); ++col)
        m_grid->SetItemBkColour(row, col, kSubtotalColour);
}

// Subtotals of the rows above each, the total of the data rows, then every
// row's own total.
void CNumStat::FillSums()
{
    const int nameCol = m_headOffice ? 1 : 0;
    const int totalCol = nameCol + 1;
    const int columns = m_grid->GetColumnCount();
    QList<int> group(columns, 0);
    QList<int> all(columns, 0);
    // Staff rows with first/return counts 3/2 and 1/4 make a subtotal of 4/6, and the group starts
    // again at 0. A next branch with 5/0 gets 5/0, and the grand total is 9/6. Subtotals are not
    // added to it, or each record would count twice.
    for (int row = 1; row < m_grid->GetRowCount(); ++row) {
        const bool subtotal = m_grid->GetItemData(row, 0) == kSubtotalMark;
        for (int col = totalCol + 1; col < columns; ++col) {
            if (subtotal) {
                m_grid->SetItemText(row, col, QString::number(group[col]));
                group[col] = 0;
            } else {
                const int value = m_grid->GetItemText(row, col).toInt();
                group[col] += value;
                all[col] += value;
            }
        }
    }
    // Inserted after the loop above, which would otherwise take it for a staff row.
    const int last = m_grid->InsertRow(QStringLiteral("合计"));
    for (int col = 0; col < columns; ++col) {
        if (col > totalCol)
            m_grid->SetItemText(last, col, QString::number(all[col]));
        m_grid->SetItemBkColour(last, col, kTotalColour);
    }
    // Runs over the subtotal and grand total rows too, so their first and return figures must be
    // in place. In the example above, 4/6 gives 10 and 9/6 gives 15.
    for (int row = 1; row < m_grid->GetRowCount(); ++row) {
        int sum = 0;
        for (int col = totalCol + 1; col < columns; ++col)
            sum += m_grid->GetItemText(row, col).toInt();
        m_grid->SetItemText(row, totalCol, QString::number(sum));
        for (int col = totalCol; col < columns; ++col)
            m_grid->SetItemFormat(row, col, kCountFormat);
    }
}

void CNumStat::ExportToExcel()
{
    m_gridMgr->ExportToExcel();
}

bool CNumStat::Print(QPrinter *printer)
{
    return m_grid->Print(printer);
}
