/*
 * Sums receipts per staff member and top-level category for one kind of staff. The staff kind
 * supplies the receipt column to group by, the mask for the staff list and the header caption, so
 * query, lines and header agree. A run queries first, then rebuilds the header, adds a line per
 * listed person and finishes with the totals line, which must come last because a staff line may
 * still append a category slot.
 */
#include "cformstatcategory.h"

#include "chargemodule.h"

#include "gridctrl.h"
#include "listgrid.h"
#include "recordsetlease.h"
#include "statisticscope.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace {

const char kStatCategoryMedicine[] = "0";
const char kStatCategoryOthers[] = "1";
constexpr int kStatCategoryFixedWidths[] = {60, 70};

} // namespace

// BuildCategoryHeader reads the family and staff combos, so it runs after they exist. The combos
// are connected only once they are filled, which keeps their set-up from triggering a rebuild.
CFormStatCategory::CFormStatCategory(QWidget *parent)
    : CCategoryStatView(QStringLiteral("大类统计"), parent)
{
    AddCommonFilters(true);
    AddCombo(1062, {QStringLiteral("按医生统计"), QStringLiteral("按收款员统计"), QStringLiteral("按护士统计"),
                    QStringLiteral("按助理医生统计")});
    AddRadio(3049, QStringLiteral("横排格式"))->setChecked(true);
    AddRadio(3050, QStringLiteral("竖排格式"));
    auto *hide = new QCheckBox(QStringLiteral("隐藏无内容行列"), this);
    hide->setChecked(m_module.Options().bHideNo);
    AddControl(2075, hide);
    connect(hide, &QCheckBox::clicked, this, &CFormStatCategory::OnHideEmptyLines);
    connect(AddButton(1144, QStringLiteral("统计")), &QPushButton::clicked, this, &CFormStatCategory::OnStatistics);
    AddOutputButtons(QStringLiteral("导出EXCEL"));
    EndFilterRow();
    // A new family or staff kind drops the figures shown.
    for (int id : {2088, 1062})
        connect(static_cast<QComboBox *>(Control(id)), &QComboBox::currentIndexChanged, this, [this] {
            // The layout is taken over here too, before the header is built through it.
            m_horizontal = Horizontal();
            BuildCategoryHeader();
            m_grid->Refresh();
        });
    BuildCategoryHeader();
}

// The table must keep the order of the entries in combo 1062, since the index picks the row.
// qBound turns an index of -1, a combo without selection, into 0, the doctors.
CFormStatCategory::StaffKind CFormStatCategory::ChosenStaffKind() const
{
    // With the quick parameter set, the quick-charge staff are listed among the doctors.
    const int32_t doctors =
        WORKER_SORT_DOCTOR | (m_module.Parameters().quick != 0 ? WORKER_SORT_QUICK_CHARGE : 0);
    const StaffKind kinds[] = {{"Server", doctors, "医生"},
                               {"receiver", WORKER_SORT_CASHIER, "收款员"},
                               {"Business", WORKER_SORT_NURSE, "护士"},
                               {"assist_server", WORKER_SORT_ASSISTANT_DOCTOR, "助理医生"}};
    const int index = static_cast<QComboBox *>(Control(1062))->currentIndex();
    return kinds[qBound(0, index, 3)];
}

void CFormStatCategory::OnHideEmptyLines()
{
    m_module.Options().bHideNo = static_cast<QCheckBox *>(Control(2075))->isChecked();
    m_module.SaveChargeOptions();
    // Lines are dropped while they are being filled, so a changed choice needs a full run to show.
    OnStatistics();
}

// Starts from one header line with two slots, caption and total: one row by two columns when
// horizontal, two rows by one column when vertical. m_horizontal must be set before the call.
void CFormStatCategory::BuildCategoryHeader()
{
    const bool finance = static_cast<QComboBox *>(Control(2088))->currentIndex() == 1;
    m_grid->DeleteAllItems();
    m_grid->SetRowCount(m_horizontal ? 1 : 2);
    m_grid->SetColumnCount(m_horizontal ? 2 : 1);
    m_grid->SetFixedRowCount(1);
    m_grid->SetFixedColumnCount(1);
    SetAt(0, 0, QString::fromUtf8(ChosenStaffKind().caption));
    SetAt(0, 1, QStringLiteral("合计"));
    for (int slot = 0; slot < 2; ++slot)
        m_grid->SetItemFormat(Row(0, slot), Col(0, slot), ListGrid::kHeaderFormat);
    const auto addCategory = [this](const QString &caption, const QString &name) {
        const int slot = AddSlot();
        SetAt(0, slot, caption);
        m_grid->SetCellName(Row(0, slot), Col(0, slot), name);
    };
    for (CCategoryRecord *category : m_module.Cache().GetCategories(true)) {
        // Type -1 marks a finance category. Comparing the test with finance keeps exactly one
        // family: the -1 types when finance is chosen, the others when it is not.
        if (category->GetParent().isEmpty() && (category->GetType() == -1) == finance)
            addCategory(category->GetName(), category->GetId());
    }
    addCategory(QStringLiteral("药品"), QString::fromLatin1(kStatCategoryMedicine));
    addCategory(QStringLiteral("其它"), QString::fromLatin1(kStatCategoryOthers));
    m_grid->AutoSize();
    if (m_horizontal)
        for (int col = 0; col < 2; ++col)
            m_grid->SetColumnWidth(col, kStatCategoryFixedWidths[col]);
}

void CFormStatCategory::OnStatistics()
{
    CategoryStatQueries::Request request;
    if (!ReadRequest(request))
        return;
    const StaffKind kind = ChosenStaffKind();
    request.staffColumn = QString::fromLatin1(kind.column);
    // The scope names the doctor column whatever the staff kind.
    request.condition = StatisticScope::StaffCondition(m_busSend, "receipt.Server");
    QList<CategoryStatQueries::Entry> entries;
    {
        CRecordsetLease rs(m_busSend);
        // The grid is still untouched here, so a failed connection leaves the last result on
        // screen.
        if (!rs)
            return;
        entries = CategoryStatQueries::ByStaff(rs.Get(), request);
    }
    m_horizontal = Horizontal();
    BuildCategoryHeader();
    WORKER_LIST staff;
    BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, kind.mask, &staff);
    for (const WORKER_ITEM &worker : staff)
        AddStaffLine(worker, entries, request.finance);
    AddTotalsLine(1);
    m_grid->AutoSize();
    m_grid->Refresh();
}

// Charge categories by id (medicine "0", others "1"), finance ones by name.
int CFormStatCategory::FindCategorySlot(const CategoryStatQueries::Entry &entry, bool finance) const
{
    // Slots 0 and 1 hold the staff name and the total, so categories start at 2.
    for (int slot = 2; slot < SlotCount(); ++slot) {
        if (finance ? TextAt(0, slot) == entry.category : NameAt(0, slot) == entry.category)
            return slot;
    }
    return -1;
}

// Picks this person's entries out of the whole list; entries of staff who are not listed never
// reach the grid.
void CFormStatCategory::AddStaffLine(const WORKER_ITEM &worker, const QList<CategoryStatQueries::Entry> &entries,
                                     bool finance)
{
    const int line = AddLine(worker.name);
    double total = 0;
    for (const CategoryStatQueries::Entry &entry : entries) {
        if (entry.staff != worker.id)
            continue;
        int slot = FindCategorySlot(entry, finance);
        // A finance name without a slot gets one at the end, and the next person with that name
        // finds it by its text. A charge entry without a slot is skipped before the total is
        // raised, so the total always matches the cells of the line.
        if (slot < 0 && finance) {
            slot = AddSlot();
            SetAt(0, slot, entry.category);
        }
        if (slot < 0)
            continue;
        // Adds to what the cell holds, so entries of 30 and 12.5 for the same category show as
        // 42.5.
        SetAt(line, slot, Format(NumberAt(line, slot) + entry.sum));
        total += entry.sum;
    }
    // Compared with a small tolerance because adding and subtracting doubles can leave a tiny
    // remainder instead of an exact zero.
    if (static_cast<QCheckBox *>(Control(2075))->isChecked() && std::fabs(total) < 0.00001)
        DeleteLine(line);
    else
        SetAt(line, 1, Format(total));
}
