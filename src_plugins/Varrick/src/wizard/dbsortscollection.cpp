/*
 * Lets the user tick the tables an operation works on. The boxes are built once from the registry,
 * then enabled and ticked anew on each visit according to the data class and the available tables.
 * Leaving the page copies the tables whose boxes are both ticked and enabled into the list that
 * the wizard's Choice() reads. Box states thus outlive a visit, while the chosen list is renewed
 * with each Next.
 */
#include "dbsortscollection.h"

#include "dataoperation.h"
#include "datawizard.h"
#include "pickdbtype.h"
#include "varricktexts.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kBoxesPerRow = 4;
} // namespace

CDBSortsCollection::CDBSortsCollection(int operation, QWidget *parent)
    : CDataPage(operation, VarrickText::kPageSorts, parent)
{
}

// Null until the page was first shown, as MakeBoxes creates both group boxes.
QCheckBox *CDBSortsCollection::GroupBox(int group) const
{
    return group == TABLE_FLAG_BUSINESS ? m_business : m_basic;
}

// Made when the page is first shown: the registry is complete by then.
void CDBSortsCollection::MakeBoxes()
{
    m_made = true;
    auto *layout = new QVBoxLayout(this);
    m_business = new QCheckBox(QString::fromUtf8(VarrickText::kBusinessData), this);
    m_basic = new QCheckBox(QString::fromUtf8(VarrickText::kBasicData), this);
    AddGroup(layout, m_business, TABLE_FLAG_BUSINESS);
    AddGroup(layout, m_basic, TABLE_FLAG_BASIC);
    layout->addStretch();
}

void CDBSortsCollection::AddGroup(QVBoxLayout *layout, QCheckBox *groupBox, int group)
{
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(groupBox);
    layout->addWidget(line);
    auto *grid = new QGridLayout;
    int count = 0;
    for (TABLE_DESC *desc : Wizard()->Registry().List()) {
        // Hidden tables get a box only in the upgrade wizard, since their structure has to be
        // upgraded as well.
        if (!(desc->flags & group) || ((desc->flags & TABLE_FLAG_HIDDEN) && Operation() != DATA_OP_UPGRADE))
            continue;
        auto *box = new QCheckBox(QString::fromUtf8(desc->caption ? desc->caption : ""), this);
        // Fills rows of four: the sixth box has count 5 and lands in row 1, column 1, counted from
        // 0.
        grid->addWidget(box, count / kBoxesPerRow, count % kBoxesPerRow);
        m_boxes.push_back({box, desc, group});
        ++count;
    }
    layout->addLayout(grid);
    // clicked fires only for the user's own clicks. With toggled, the setChecked calls in
    // initializePage would run TickGroup as well and overwrite single ticks.
    connect(groupBox, &QCheckBox::clicked, this, [this, group](bool ticked) { TickGroup(group, ticked); });
}

void CDBSortsCollection::TickGroup(int group, bool ticked)
{
    for (const TableBox &table : m_boxes) {
        if (table.group == group && table.box->isEnabled())
            table.box->setChecked(ticked);
    }
}

bool CDBSortsCollection::IsAvailable(TABLE_DESC *desc) const
{
    const TABLE_DESC_LIST &available = Wizard()->Registry().Available();
    return std::find(available.begin(), available.end(), desc) != available.end();
}

void CDBSortsCollection::initializePage()
{
    if (!m_made)
        MakeBoxes();
    const CPickDBType *typePage = Wizard()->FindPage<CPickDBType>();
    // Without a type page, as for import and upgrade, the class is 0 and shuts out no table.
    const int dataClass = typePage ? typePage->DataClass() : 0;
    const bool limitedToAvailable = Operation() == DATA_OP_IMPORT || Operation() == DATA_OP_UPGRADE;
    // Ticks the user changed stay while the class stays.
    const bool tickExport = Operation() == DATA_OP_EXPORT && dataClass != m_tickedClass;
    // Starts at -1, which no class equals, so the first visit of an export always ticks. Going
    // back and choosing 2 instead of 1 ticks again; returning with the same class does not.
    m_tickedClass = Operation() == DATA_OP_EXPORT ? dataClass : m_tickedClass;
    for (const TableBox &table : m_boxes) {
        // The class is a flag bit: with class 2, a table with flags 3 is enabled and one with
        // flags 1 is not.
        bool enabled = dataClass == 0 || (table.desc->flags & dataClass);
        if (limitedToAvailable && !IsAvailable(table.desc))
            enabled = false;
        table.box->setEnabled(enabled);
        // An upgrade ticks its enabled boxes on every visit. An export that ticks afresh also
        // clears the boxes outside the new class.
        if ((Operation() == DATA_OP_UPGRADE && enabled) || tickExport)
            table.box->setChecked(enabled);
    }
    m_business->setEnabled(dataClass == 0 || (dataClass & TABLE_FLAG_BUSINESS));
    m_basic->setEnabled(dataClass == 0 || (dataClass & TABLE_FLAG_BASIC));
    if (tickExport) {
        m_business->setChecked(m_business->isEnabled());
        m_basic->setChecked(m_basic->isEnabled());
    }
}

bool CDBSortsCollection::validatePage()
{
    m_chosen.clear();
    for (const TableBox &table : m_boxes) {
        // A disabled box can still carry a tick from an earlier visit, so the tick alone is not
        // enough.
        if (table.box->isChecked() && table.box->isEnabled())
            m_chosen.push_back(table.desc);
    }
    return true;
}
