// The plan tracking tab: its conditions, the query and the commands on the list.
#include "cformtptrack.h"

#include "chargecache.h"
#include "chargemodule.h"
#include "chargetexts.h"
#include "controltext.h"
#include "paymentcontrols.h"
#include "planqueries.h"
#include "staffcombotree.h"

#include "gridcellcheck.h"
#include "gridctrl.h"
#include "hostnow.h"
#include "listgrid.h"
#include "listpatients.h"
#include "messagebox.h"
#include "nettleby.h"
#include "treechecks.h"
#include "workername.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

constexpr int kTrackTermPlanType = 46;
constexpr int kTrackReviewOfPlan = 4;
// OnQuery compares the chosen class with this text to tell that no class was picked, so both
// places decode it the same way.
const char kAll[] = "全部";
// One entry per value of Column, in the same order, because AddRow and OnSendSms address cells by
// that enum. Index 4, the plan's name, is kName; index 0 is the untitled check box column.
const ListGridColumn kTrackColumns[] = {{"", 27},       {"患者", 60},   {"手机", 100},     {"电话", 80},
                                   {"治疗计划名称", 120}, {"主治医生", 60}, {"咨询师", 60}, {"创建日期", 80},
                                   {"治疗计划详细", 150}};

} // namespace

CFormTPTrack::CFormTPTrack(QWidget *parent)
    : CTrackTab(CChargeModule::Instance()->BusSend(), QStringLiteral("计划追踪"), parent)
    , m_module(*CChargeModule::Instance())
{
    SetColumns(kTrackColumns);
    BuildControls();
}

void CFormTPTrack::BuildControls()
{
    ApplyChargeViewLook(this);
    AddDateRange();
    AddLabel("治疗计划名称", QRect(262, 8, 80, 24));
    // The numbers given to PlaceControl are the keys FillConditions and OnQuery later pass to
    // Control, so a number changed here must change there too.
    PlaceControl(m_controls, new QLineEdit(this), 1003, QRect(344, 8, 120, 24));
    m_doctorBox = AddStaffPicker(2023, "主治医师", QRect(472, 8, 56, 24), QRect(530, 8, 110, 24));
    m_counsellorBox = AddStaffPicker(12011, "咨询师", QRect(648, 8, 44, 24), QRect(694, 8, 110, 24));
    AddLabel("计划状态", QRect(10, 40, 56, 24));
    PlaceControl(m_controls, new QComboBox(this), 12012, QRect(68, 40, 100, 24));
    AddLabel("计划分类", QRect(176, 40, 56, 24));
    PlaceControl(m_controls, new QComboBox(this), 1107, QRect(234, 40, 110, 24));
    AddLabel("治疗计划详细", QRect(10, 72, 180, 20));
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    PlaceControl(m_controls, m_tree, 2122, QRect(10, 94, 180, 400));
    connect(m_tree, &QTreeWidget::itemChanged, this, &CFormTPTrack::OnTreeItemChanged);
    AddButtons<CFormTPTrack>(360, "发送短信", &CFormTPTrack::OnQuery, &CFormTPTrack::OnSetRevisit,
                             &CFormTPTrack::OnSendSms);
}

void CFormTPTrack::FillConditions()
{
    StaffComboTree::Fill(m_busSend, m_doctorBox, m_doctors, WORKER_SORT_DOCTOR);
    StaffComboTree::Fill(m_busSend, m_counsellorBox, m_counsellors, WORKER_SORT_COUNSELLOR);
    auto *types = static_cast<QComboBox *>(Control(1107));
    types->addItem(QString::fromUtf8(kAll), -1);
    PaymentControls::FillTerms(m_busSend, types, kTrackTermPlanType, false);
    types->setCurrentIndex(0);
    auto *states = static_cast<QComboBox *>(Control(12012));
    // The data -1 goes straight into query.state, where TrackPlans takes a negative value as no
    // condition. The entries after it carry 0 to 2, the values PlanStateFor gives.
    states->addItem(QString::fromUtf8(kAll), -1);
    for (int state = 0; state <= 2; ++state)
        states->addItem(ChargeTexts::GetPlanStateName(state), state);
    states->setCurrentIndex(0);
    FillItemsTree();
    StartAtToday();
}

void CFormTPTrack::FillItemsTree()
{
    // Each setCheckState below would otherwise emit itemChanged and run OnTreeItemChanged over a
    // half-built tree.
    const QSignalBlocker quiet(m_tree);
    CChargeCache &cache = m_module.Cache();
    QList<CStandardRecord *> &standards = m_module.Standards().GetStandards();
    for (CCategoryRecord *category : cache.GetCategories(true)) {
        // Only root categories become tops. An item of a nested category hangs directly under its
        // root, so the tree is two levels deep, which the loops in OnQuery count on.
        if (!category->GetParent().isEmpty())
            continue;
        auto *top = new QTreeWidgetItem(m_tree, QStringList(category->GetName()));
        top->setCheckState(0, Qt::Unchecked);
        for (CStandardRecord *standard : standards) {
            if (standard->GetCategory() == category->GetId()
                || cache.IsCategoryUnder(standard->GetCategory(), category->GetId())) {
                auto *item = new QTreeWidgetItem(top, QStringList(standard->GetName()));
                item->setCheckState(0, Qt::Unchecked);
            }
        }
    }
}

void CFormTPTrack::OnTreeItemChanged(QTreeWidgetItem *item)
{
    // SpreadTreeCheck changes other ticks, and each change emits itemChanged and enters here
    // again. The flag turns those inner calls away, so only the first change spreads.
    if (m_spreading || !item)
        return;
    m_spreading = true;
    SpreadTreeCheck(item);
    m_spreading = false;
}

void CFormTPTrack::OnQuery()
{
    PlanQueries::TrackQuery query;
    query.name = ControlText(Control(1003));
    query.doctors = StaffComboTree::CheckedIds(m_doctorBox);
    query.counsellors = StaffComboTree::CheckedIds(m_counsellorBox);
    auto *types = static_cast<QComboBox *>(Control(1107));
    if (types->currentText() != QString::fromUtf8(kAll))
        query.type = types->currentText();
    query.state = static_cast<QComboBox *>(Control(12012))->currentData().toInt();
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *category = m_tree->topLevelItem(i);
        for (int j = 0; j < category->childCount(); ++j) {
            // Items are collected by name; a ticked category counts only through the ticks spread
            // to its children. With nothing ticked the list stays empty and TrackPlans sets no
            // item condition.
            if (category->child(j)->checkState(0) == Qt::Checked)
                query.items << category->child(j)->text(0);
        }
    }
    query.from = static_cast<QDateEdit *>(Control(2072))->date().toString(QStringLiteral("yyyy-MM-dd"));
    query.to = static_cast<QDateEdit *>(Control(2073))->date().toString(QStringLiteral("yyyy-MM-dd"));
    // The old rows go first, so a query that fails or finds nothing leaves an empty list.
    m_grid->DeleteNonFixedRows();
    const QList<PlanQueries::TrackRow> plans = PlanQueries::TrackPlans(m_busSend, query);
    // The ids are gathered first so that one CListPatients serves all the rows.
    QStringList patientIds;
    for (const PlanQueries::TrackRow &row : plans)
        patientIds << row.patient;
    const CListPatients patients(m_busSend, patientIds);
    for (const PlanQueries::TrackRow &row : plans)
        AddRow(row, patients);
    m_grid->Refresh();
}

void CFormTPTrack::AddRow(const PlanQueries::TrackRow &plan, const CListPatients &patients)
{
    // The eight texts fill kPatient to kDetails in order. The pairs after them attach the ids
    // behind the three name cells, which the shown names alone would not give.
    AppendRow(plan.plan,
              {patients.Name(plan.patient), patients.Mobile(plan.patient), patients.Phone(plan.patient), plan.name,
               GetWorkerName(m_busSend, plan.doctor), GetWorkerName(m_busSend, plan.counselor), plan.date, plan.details},
              {{kPatient, plan.patient}, {kDoctor, plan.doctor}, {kCounsellor, plan.counselor}});
}

void CFormTPTrack::OnSetRevisit()
{
    SetRevisitOfFocus("请选择一条治疗计划！");
}

// The revisit is planned for today.
void CFormTPTrack::RequestRevisit(int row)
{
    // Without a valid host time the revisit is requested with an empty date instead of this
    // workstation's own.
    const QDateTime now = HostNow(m_busSend);
    SendRevisit(row, kDoctor, kTrackReviewOfPlan, now.isValid() ? now.toString(QStringLiteral("yyyyMMdd")) : QString());
}

void CFormTPTrack::OnSendSms()
{
    // Row 0 is the heading. Ticked rows without a mobile number are passed over silently.
    for (int row = 1; row < m_grid->GetRowCount(); ++row) {
        const auto *box = m_grid->GetCellAs<CGridCellCheck>(row, kCheck);
        const QByteArray mobile = m_grid->GetItemText(row, kMobile).toUtf8();
        if (!box || !box->GetCheck() || mobile.isEmpty())
            continue;
        const QByteArray name = m_grid->GetItemText(row, kPatient).toUtf8();
        // The struct holds bare pointers into name and mobile, so both arrays must outlive the
        // call. Each ticked row sends its own message: a patient with two ticked plans is handed
        // over twice.
        const SMS_RECIPIENT recipient{name.constData(), mobile.constData()};
        BusSend<PM_SMS_COMPOSE>(m_busSend, &recipient, nullptr);
    }
}
