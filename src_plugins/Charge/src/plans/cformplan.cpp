// The plan tab: its list, the shown plan and its commands.
#include "cformplan.h"

#include "cdlgplan.h"
#include "cdlgprintset.h"
#include "chargemaintenance.h"
#include "chargemodule.h"
#include "chargetexts.h"
#include "controltext.h"
#include "planqueries.h"
#include "plannoticeprinter.h"
#include "treatplanrecord.h"

#include "checkright.h"
#include "configxml.h"
#include "formatamount.h"
#include "listdate.h"
#include "gridcellcheck.h"
#include "gridcellteech.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "hostnow.h"
#include "listgrid.h"
#include "messagebox.h"
#include "remoterefresh.h"
#include "savepass.h"
#include "savewait.h"
#include "systemtexts.h"
#include "selectedpatient.h"
#include "workername.h"
#include "waitedread.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int kRightPlans = 1020;
constexpr int kRightNewPlan = 1021;
constexpr int kRightChangePlan = 1022;
constexpr int kRightDeletePlan = 1023;
constexpr int kPlanItemRowHeight = 27;
constexpr int kPlanSyncTimeout = 60000;
constexpr int kReviewOfPlan = 4;
constexpr int kImageOwnGroup = 3;
constexpr int kImageOtherGroup = 4;
// Group headings store 3 or 4 under this role, while plan rows and the state box store the plan's
// state, so all of them share one range of values.
constexpr int kImageRole = Qt::UserRole + 1;
const char kOwnGroup[] = "本诊所方案";
const char kOtherGroup[] = "其他诊所方案";
const char kPickPlan[] = "请选择一个治疗计划!";

// Caption and width of each item column, in the order of CFormPlan::Column; a column added to one
// must be added to the other at the same place.
const ListGridColumn kPlanColumns[] = {{"", 27},     {"牙位", 101}, {"治疗项目", 180}, {"单位", 40},       {"单价", 80},
                                   {"数量", 40}, {"金额", 90},  {"计划治疗日期", 100}, {"收费日期", 80}};

// PlanHidden texts (cell names) of the item grid.
enum PlanHidden { kPlanHidItemId = 0, kPlanHidTooth = 1, kHidCateid = 2, kPlanHidStandard = 3, kPlanHidAlias = 4, kPlanHidFinance2 = 5,
              // Each value is the column whose cell carries the text as its name, so it must match
              // the order of the hidden array in AddItemRow. 7 has no entry here, and that array
              // holds an empty text at that index.
              kPlanHidFinance = 6, kPlanHidStdId = 8 };

// Payload text from offset up to its first NUL, at most size bytes (-1: to the end).
QString PayloadText(const NET_RECORD *record, int offset, int size = -1)
{
    // An offset at or past the end of the payload yields an empty text, so the copy below starts
    // inside the data.
    if (!record->data || int(record->len) <= offset)
        return {};
    QByteArray bytes(static_cast<const char *>(record->data) + offset, int(record->len) - offset);
    // The cut comes before the search for the NUL, so a field filled to its last byte is taken
    // whole and doesn't run on into the next one.
    if (size >= 0)
        bytes.truncate(size);
    const int end = bytes.indexOf('\0');
    return QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
}

// Null for a missing row and also for a group heading, which has no record under Qt::UserRole.
// Callers rely on this to tell headings from plans.
CTreatPlanRecord *PlanOf(QListWidgetItem *row)
{
    return row ? static_cast<CTreatPlanRecord *>(row->data(Qt::UserRole).value<void *>()) : nullptr;
}

// Text that doesn't parse as a number counts as 0, so an empty cell adds nothing to a total.
double PlanNumber(const QString &text) { return text.trimmed().toDouble(); }

} // namespace

// Only the fixed controls are built here. The item grid, the chain settings and the first load
// wait for OnInitialUpdate, when the tab first shows.
CFormPlan::CFormPlan(QWidget *parent)
    : QWidget(parent)
    , m_module(*CChargeModule::Instance())
    , m_busSend(m_module.BusSend())
{
    setWindowTitle(QStringLiteral("治疗计划"));
    BuildControls();
    // Must follow BuildControls, because it takes the label filed under 2127. The patient is asked
    // for through a lambda, so it is the one current at the time of the call and not the one at
    // construction.
    m_remote = new CRemoteRefresh(
        m_busSend, NET_CHARGE_PLAN_ADDED, qobject_cast<QLabel *>(Control(2127)), [this] { return CurrentPatientId(); },
        [this] { LoadPlans(); }, kPlanSyncTimeout, this);
}

CFormPlan::~CFormPlan()
{
    // The list items hold bare pointers, so Qt's own cleanup of the child widgets would leave the
    // plan records behind.
    ClearList();
    delete m_gridMgr;
}

void CFormPlan::BuildControls()
{
    ApplyChargeViewLook(this);
    struct ButtonDef {
        int id;
        const char *caption;
        void (CFormPlan::*action)();
    };
    // One row per command: the control id, the caption and the member that a click runs.
    const ButtonDef buttons[] = {{1182, "新  增", &CFormPlan::OnNewPlan},       {1183, "修  改", &CFormPlan::OnChangePlan},
                                 {3202, "删  除", &CFormPlan::OnDeletePlan},    {1004, "收  费", &CFormPlan::OnCharge},
                                 {1143, "打  印", &CFormPlan::OnPrint},         {2026, "设置回访", &CFormPlan::OnSetRevisit},
                                 {11010, "打印配置", &CFormPlan::OnPrintSettings}};
    auto *commands = new QHBoxLayout;
    for (const ButtonDef &def : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(def.caption), this);
        button->setMinimumWidth(80);
        commands->addWidget(FileControl(m_controls, button, def.id));
        connect(button, &QPushButton::clicked, this, def.action);
    }
    commands->addStretch(1);

    // The shown plan's fields, four captions and values a row.
    auto *fields = new QGridLayout;
    // Here col counts pairs of caption and value, not layout columns: col 2 puts its caption in
    // layout column 4 and its edit in column 5. The span widens only the edit.
    auto field = [this, fields](const char *caption, int id, int row, int col, int span = 1) {
        fields->addWidget(new QLabel(QString::fromUtf8(caption), this), row, col * 2);
        auto *edit = new QLineEdit(this);
        edit->setReadOnly(true);
        fields->addWidget(FileControl(m_controls, edit, id), row, col * 2 + 1, 1, span);
    };
    field("病历号", 2110, 0, 0);
    field("姓  名", 1003, 0, 1);
    field("治疗计划", 3024, 1, 0);
    field("主治医生", 12003, 1, 1);
    field("咨询师", 12004, 1, 2);
    field("创建日期", 12005, 2, 0);
    field("分  类", 12007, 2, 1);
    field("总金额", 2015, 2, 2);
    field("已完成金额", 12019, 2, 3);
    for (int id : {2015, 12019})
        Control(id)->setFont(QFont(QStringLiteral("宋体"), 12));
    fields->addWidget(new QLabel(QStringLiteral("计划状态"), this), 0, 4);
    // A list of one line's height instead of an edit, because its item can carry the state under
    // kImageRole beside the state's name.
    auto *state = new QListWidget(this);
    state->setFixedHeight(24);
    state->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    state->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    state->setMaximumWidth(120);
    fields->addWidget(FileControl(m_controls, state, 12017), 0, 5);
    fields->addWidget(FileControl(m_controls, new QLabel(QStringLiteral("创建诊所"), this), 12043), 1, 6);
    fields->addWidget(FileControl(m_controls, new QLabel(this), 12044), 1, 7);
    fields->addWidget(new QLabel(QStringLiteral("备  注"), this), 3, 0, Qt::AlignTop);
    auto *remark = new QPlainTextEdit(this);
    remark->setReadOnly(true);
    remark->setFixedHeight(44);
    fields->addWidget(FileControl(m_controls, remark, 2018), 3, 1, 1, 7);
    for (int col : {1, 3, 5, 7})
        fields->setColumnStretch(col, 1);

    // The patient's plans on the left, the remote commands under them.
    auto *side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("治疗计划列表"), this));
    m_list = new QListWidget(this);
    side->addWidget(FileControl(m_controls, m_list, 12008), 1);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &CFormPlan::OnSelectionChanged);
    auto *remote = new QCheckBox(QStringLiteral("显示远程记录"), this);
    side->addWidget(FileControl(m_controls, remote, 2075));
    // Bound to clicked, which setChecked doesn't emit: restoring the stored setting in
    // OnInitialUpdate therefore neither reloads the list nor writes the setting back.
    connect(remote, &QCheckBox::clicked, this, &CFormPlan::OnShowRemote);
    auto *remoteRow = new QHBoxLayout;
    auto *refresh = new QPushButton(QStringLiteral("远程刷新"), this);
    remoteRow->addWidget(FileControl(m_controls, refresh, 2125));
    connect(refresh, &QPushButton::clicked, this, &CFormPlan::OnRemoteRefresh);
    remoteRow->addWidget(FileControl(m_controls, new QLabel(this), 2127), 1);
    side->addLayout(remoteRow);
    auto *sideBox = new QWidget(this);
    sideBox->setLayout(side);
    side->setContentsMargins(0, 0, 0, 0);
    sideBox->setFixedWidth(195);

    // Kept as a member because CreateGrid later adds the item grid below these fields.
    m_planColumn = new QVBoxLayout;
    m_planColumn->addLayout(fields);
    auto *body = new QHBoxLayout;
    body->addWidget(sideBox);
    body->addLayout(m_planColumn, 1);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(10, 6, 10, 10);
    page->addLayout(commands);
    page->addLayout(body, 1);
    // The remote controls start hidden; OnInitialUpdate and OnShowRemote reveal those that apply.
    for (int id : {2075, 2125, 12043, 12044})
        Control(id)->hide();
}

void CFormPlan::CreateGrid()
{
    // The grid starts with its heading as row 0, so items begin at row 1, and a row count below 2
    // means there are none.
    m_grid = new CGridCtrl(1, int(std::size(kPlanColumns)), 1, 0);
    m_gridMgr = new CGridMgr;
    m_grid->Create(QRect(), this, 2121);
    m_grid->setObjectName(QStringLiteral("2121"));
    m_controls.insert(2121, m_grid);
    ListGrid::Setup(m_grid, m_gridMgr, kPlanColumns);
    m_grid->SetHeaderSort(true);
    m_grid->SetDefCellHeight(21);
    m_grid->SetWidenCutColumns();
    m_planColumn->addWidget(m_grid, 1);
    m_grid->show();
}

void CFormPlan::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends this event on each show; m_initialised makes the later calls do nothing.
    OnInitialUpdate();
}

void CFormPlan::OnInitialUpdate()
{
    if (m_initialised)
        return;
    m_initialised = true;
    CreateGrid();
    // A missing or non-numeric parameter converts to 0 and so means no chain.
    m_chainMode = m_module.ParameterText("IsChainMode").toInt() != 0;
    int32_t headOffice = 0;
    BusSend<PM_HOST_IS_HEAD_OFFICE>(m_busSend, 0, &headOffice);
    m_headOffice = headOffice != 0;
    // The head office shows the other clinics' plans at all times and gets no check box. A chain
    // clinic takes up its stored choice, for which only the exact text "true" means on. Elsewhere
    // m_showOuter stays false and the remote controls stay hidden.
    if (m_headOffice) {
        m_showOuter = true;
    } else if (m_chainMode) {
        QString text;
        ReadConfigValue(QStringLiteral("Plan"), QStringLiteral("bShowOuter"), text);
        m_showOuter = text == QStringLiteral("true");
        static_cast<QCheckBox *>(Control(2075))->setChecked(m_showOuter);
        Control(2075)->show();
        Control(2125)->setVisible(m_showOuter);
    }
    Control(12043)->setVisible(m_showOuter);
    Control(12044)->setVisible(m_showOuter);
    // Comes last, because the load depends on the grid and on m_showOuter.
    LoadPlans(true);
}

// Asks without prompting, since announced records and the remote refresh call it with no user
// action behind them. Empty when no patient is selected.
QString CFormPlan::CurrentPatientId() const
{
    PATIENT_ID_NAME patient;
    return GetSelectedPatient(m_busSend, &patient, false) ? patient.id : QString();
}

void CFormPlan::ClearPlanFields()
{
    // The patient's number (2110) and name (1003) are left alone: they belong to the patient and
    // must stay when another plan is selected.
    for (int id : {3024, 12003, 12004, 12005, 12007, 2015, 12019, 12044})
        SetControlText(Control(id), QString());
    static_cast<QPlainTextEdit *>(Control(2018))->clear();
    static_cast<QListWidget *>(Control(12017))->clear();
    // There is no grid until the tab has first shown.
    if (m_grid) {
        m_grid->DeleteNonFixedRows();
        m_grid->Refresh();
    }
}

// Frees the records the rows own, then the rows. m_plan points at one of these records, so it is
// reset first. The blocker matters too: a selection signal from clear() would run
// OnSelectionChanged, which reads record pointers that are already deleted.
void CFormPlan::ClearList()
{
    m_plan = nullptr;
    const QSignalBlocker quiet(m_list);
    for (int i = 0; i < m_list->count(); ++i)
        delete PlanOf(m_list->item(i));
    m_list->clear();
}

void CFormPlan::LoadPlans(bool prompt)
{
    ClearList();
    ClearPlanFields();
    PATIENT_ID_NAME patient;
    if (!GetSelectedPatient(m_busSend, &patient, prompt))
        return;
    QString number;
    BusSend<PM_PATIENT_GET_CURRENT_NUMBER>(m_busSend, 0, &number);
    SetControlText(Control(2110), number);
    SetControlText(Control(1003), patient.name);
    // A patient switch waits for plans another client holds off the interface thread.
    const QList<CTreatPlanRecord *> plans =
        ReadWaiting(this, m_busSend, [&] { return PlanQueries::LoadPlans(m_busSend, patient.id, m_showOuter); });
    // Filling the list should not run OnSelectionChanged; a plan is shown only once a row gets
    // selected.
    const QSignalBlocker quiet(m_list);
    if (!plans.isEmpty() && m_showOuter) {
        // Both headings go in before any plan, because InsertPlanRow looks for the second one to
        // place this clinic's plans. With no plans, or with only this clinic's shown, there are no
        // headings.
        for (auto [text, image] : {std::pair{kOwnGroup, kImageOwnGroup}, std::pair{kOtherGroup, kImageOtherGroup}}) {
            auto *group = new QListWidgetItem(QString::fromUtf8(text), m_list);
            group->setData(kImageRole, image);
        }
    }
    // From here each record belongs to its row, and whoever removes the row or replaces the record
    // has to delete it.
    for (CTreatPlanRecord *plan : plans)
        InsertPlanRow(plan);
    SetControlText(Control(2127), QString());
}

// An empty section marks a plan of this clinic. With the rows own heading, plan A, other heading,
// a new plan of this clinic goes in at index 2 and pushes the other heading to 3; another clinic's
// plan goes to the end. Without headings each plan is appended, so the order in which plans arrive
// is kept within a group.
QListWidgetItem *CFormPlan::InsertPlanRow(CTreatPlanRecord *plan)
{
    int at = m_list->count();
    if (plan->GetSection().isEmpty()) {
        // This clinic's plans stand above the other clinics' group.
        for (int i = 0; i < m_list->count(); ++i) {
            // The record is checked as well as the text, so a plan row can't be taken for the
            // heading.
            if (!PlanOf(m_list->item(i)) && m_list->item(i)->text() == QString::fromUtf8(kOtherGroup)) {
                at = i;
                break;
            }
        }
    }
    auto *row = new QListWidgetItem;
    m_list->insertItem(at, row);
    SetPlanRow(row, plan);
    return row;
}

// Overwrites the row's record pointer without freeing the previous record. A caller that replaces
// a record must fetch the old one first and delete it afterwards, as RereadPlan does.
void CFormPlan::SetPlanRow(QListWidgetItem *row, CTreatPlanRecord *plan)
{
    row->setText(QStringLiteral("[%1]%2").arg(plan->GetDate(), plan->GetName()));
    row->setData(Qt::UserRole, QVariant::fromValue(static_cast<void *>(plan)));
    row->setData(kImageRole, plan->GetState());
}

QListWidgetItem *CFormPlan::FindPlanRow(const QString &planId) const
{
    for (int i = 0; i < m_list->count(); ++i) {
        if (CTreatPlanRecord *plan = PlanOf(m_list->item(i)); plan && plan->GetId() == planId)
            return m_list->item(i);
    }
    return nullptr;
}

void CFormPlan::OnSelectionChanged()
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    // A selected heading gives null, so the fields are emptied and the commands that need m_plan
    // ask for a plan.
    m_plan = selected.isEmpty() ? nullptr : PlanOf(selected.first());
    ClearPlanFields();
    if (m_plan)
        ShowPlan(m_plan);
}

void CFormPlan::ShowPlan(CTreatPlanRecord *plan)
{
    ClearPlanFields();
    SetControlText(Control(3024), plan->GetName());
    SetControlText(Control(12005), plan->GetDate());
    SetControlText(Control(12003), GetWorkerName(m_busSend, plan->GetDoctor()));
    SetControlText(Control(12004), GetWorkerName(m_busSend, plan->GetCounselor()));
    static_cast<QPlainTextEdit *>(Control(2018))->setPlainText(plan->GetRemark());
    SetControlText(Control(12007), plan->GetType());
    if (m_showOuter) {
        // Held in a variable so that the pointer passed to the bus stays valid during the call.
        const QByteArray section = plan->GetSection().toUtf8();
        QString clinic;
        BusSend<PM_ORG_GET_NAME>(m_busSend, section.constData(), &clinic);
        SetControlText(Control(12044), clinic);
    }
    // Constructing the item with a parent list also adds it; ClearPlanFields has emptied that
    // list, so it holds one entry.
    auto *state = new QListWidgetItem(ChargeTexts::GetPlanStateName(plan->GetState()),
                                      static_cast<QListWidget *>(Control(12017)));
    state->setData(kImageRole, plan->GetState());
    QList<PlanQueries::PlanItem> items;
    // If the items can't be read, the plan's own fields stay filled, while the grid and both
    // totals stay empty.
    if (!PlanQueries::LoadItems(m_busSend, plan->GetId(), &items))
        return;
    for (const PlanQueries::PlanItem &item : items)
        AddItemRow(item, -1);
    m_grid->Refresh();
    RecalcTotals();
}

// A negative row appends; otherwise that row is rewritten in place, which is how an announced item
// change reaches the grid. Each cell carries two things: its visible text and, as its name, a
// hidden value that OnCharge reads back.
void CFormPlan::AddItemRow(const PlanQueries::PlanItem &item, int row)
{
    if (row < 0) {
        row = m_grid->InsertRow(QString());
        m_grid->SetRowHeight(row, kPlanItemRowHeight);
    }
    // The alias replaces only the visible name. The standard's real name stays in the hidden
    // texts, and a charge request takes it from there.
    const bool alias = m_module.Options().bShowAlias && !item.alias.isEmpty();
    const QString texts[] = {QString(), QString(), alias ? item.alias : item.standard, item.unit,
                             FormatAmount(item.price), QString::number(item.quantity), FormatAmount(item.sum),
                             ListDate(item.date), ListDate(item.state)};
    const QString hidden[] = {item.id, item.tooth, item.cateid, item.standard, item.alias, item.finance2,
                              item.finance, QString(), item.stdid};
    // item.state holds the charge date, and empty means not yet charged. An uncharged row keeps a
    // check cell it already has, so a tick survives a reread.
    if (item.state.isEmpty()) {
        if (!m_grid->GetCellAs<CGridCellCheck>(row, kCheck))
            m_grid->SetCellType<CGridCellCheck>(row, kCheck);
    } else {
        // Changing to a plain cell is what bars a second charge: OnCharge and SetTicked look for a
        // check cell and pass over a row without one.
        m_grid->SetCellType<CGridCell>(row, kCheck);
        m_grid->SetItemText(row, kCheck, QStringLiteral("√"));
        m_grid->SetItemFormat(row, kCheck, ListGrid::kHeaderFormat);
    }
    if (!m_grid->GetCellAs<CGridCellTeech>(row, kTooth))
        m_grid->SetCellType<CGridCellTeech>(row, kTooth);
    for (int col = 0; col < int(std::size(texts)); ++col) {
        // The first column's text is skipped so that the mark set above for a charged item isn't
        // wiped; its name, the item id, is still stored.
        if (col != kCheck)
            m_grid->SetItemText(row, col, texts[col]);
        m_grid->SetCellName(row, col, hidden[col]);
    }
}

// Sums the amounts as the grid shows them, and counts a row as done when its charge date is
// filled. With rows of 300 and 200 of which only the second has a charge date, the total is 500
// and the done amount 200.
void CFormPlan::RecalcTotals()
{
    double total = 0, done = 0;
    for (int row = 1; row < m_grid->GetRowCount(); ++row) {
        const double amount = PlanNumber(m_grid->GetItemText(row, kAmount));
        total += amount;
        if (!m_grid->GetItemText(row, kChargeDate).isEmpty())
            done += amount;
    }
    SetControlText(Control(2015), FormatAmount(total));
    SetControlText(Control(12019), FormatAmount(done));
}

void CFormPlan::SetTicked(int row, bool ticked)
{
    // A charged item has no check cell, so the call leaves it unchanged.
    if (auto *box = m_grid->GetCellAs<CGridCellCheck>(row, kCheck))
        box->SetCheck(ticked);
}

// The editor reads and keeps its own copy of the plan: the list's record
// may be replaced by an announced change while the editor is open.
void CFormPlan::RunEditor(const QString &planId)
{
    CDlgPlan editor(m_module, planId, this);
    // The result is not needed: a saved change comes back as an announced record and is taken up
    // in OnNetRecord.
    editor.DoModal();
}

void CFormPlan::OnNewPlan()
{
    PATIENT_ID_NAME patient;
    if (!CheckRight(m_busSend, kRightNewPlan, true) || !GetSelectedPatient(m_busSend, &patient, true))
        return;
    // The empty id makes the editor start a new plan.
    RunEditor(QString());
}

void CFormPlan::OnChangePlan()
{
    PATIENT_ID_NAME patient;
    if (!CheckRight(m_busSend, kRightChangePlan, true) || !GetSelectedPatient(m_busSend, &patient, true))
        return;
    // Read from the list's selection; a selected heading counts as no plan and leads to the same
    // message as no selection.
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    CTreatPlanRecord *plan = selected.isEmpty() ? nullptr : PlanOf(selected.first());
    if (!plan) {
        ShowMessageBox(QString::fromUtf8(kPickPlan), windowTitle());
        return;
    }
    // A filled section marks another clinic's plan, which only the head office may change.
    if (!plan->GetSection().isEmpty() && !m_headOffice) {
        ShowMessageBox(QStringLiteral("不能修改非本诊所开出的治疗计划!"), windowTitle());
        return;
    }
    RunEditor(plan->GetId());
}

void CFormPlan::OnDeletePlan()
{
    const CSavePass pass(this);
    if (!pass || !CheckRight(m_busSend, kRightDeletePlan, true))
        return;
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    CTreatPlanRecord *plan = selected.isEmpty() ? nullptr : PlanOf(selected.first());
    if (!plan)
        return;
    if (ShowMessageBox(QStringLiteral("您确实要删除选中的治疗计划吗？"), QStringLiteral("提示"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
        != QMessageBox::Yes)
        return;
    // Judged by the list's copy of the record. DeletePlan can still answer Charged, which covers a
    // plan whose copy here has not caught up.
    if (plan->GetState() != 0) {
        ShowMessageBox(QStringLiteral("该治疗计划已开始收费，不能删除！"), windowTitle());
        return;
    }
    // Another clinic's copy too: logged, and its echo takes the row away.
    const QString planId = plan->GetId();
    CChargeMaintenance maintenance(m_busSend);
    // The patient is taken from the record before the wait begins; from then on only copied texts
    // are used, since an announced change may delete the record itself.
    const QString patientName = maintenance.PatientName(plan->GetPatient());
    CSaveWait wait(this, m_busSend);
    using Deletion = CChargeMaintenance::PlanDeletion;
    switch (wait.RunFor<Deletion>([&] { return maintenance.DeletePlan(planId, patientName); }, {Deletion::Failed})) {
    case Deletion::Deleted:
        // The row isn't removed here. The announcement comes back to OnNetRecord, and ForgetPlan
        // drops the row and its record there. The other outcomes announce nothing and only tell
        // the user.
        maintenance.AnnouncePlanDeleted(planId);
        break;
    case Deletion::Charged:
        ShowMessageBox(QStringLiteral("该治疗计划已开始收费，不能删除！"), windowTitle());
        break;
    case Deletion::Gone:
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), windowTitle());
        break;
    case Deletion::Failed:
        ShowMessageBox(wait.FailureText(), windowTitle());
        break;
    }
}

void CFormPlan::OnCharge()
{
    if (!m_plan || m_grid->GetRowCount() < 2) {
        ShowMessageBox(QStringLiteral("请选择需收费的治疗计划！"), windowTitle());
        return;
    }
    // The request holds bare char pointers into these arrays, so they must live until the bus call
    // at the end has returned.
    const QByteArray source = m_plan->GetId().toUtf8(), patient = m_plan->GetPatient().toUtf8(),
                     doctor = m_plan->GetDoctor().toUtf8();
    const CHARGE_REQUEST request{source.constData(), "", patient.constData(), doctor.constData()};
    CHARGE_REQUEST_LIST items;
    for (int row = 1; row < m_grid->GetRowCount(); ++row) {
        // Null for a charged item, whose first cell is a plain one, so only ticked and uncharged
        // rows are collected.
        const auto *box = m_grid->GetCellAs<CGridCellCheck>(row, kCheck);
        if (!box || !box->GetCheck())
            continue;
        CHARGE_REQUEST_ITEM item;
        // The hidden name is the standard's own, even when the column shows the alias; the alias
        // travels separately.
        item.name = m_grid->GetCellName(row, kPlanHidStandard);
        item.category = m_grid->GetCellName(row, kPlanHidFinance);
        // Price, quantity and amount are parsed from the displayed texts, so the request carries
        // the figures as the user sees them.
        item.price = PlanNumber(m_grid->GetItemText(row, kPrice));
        item.unit = m_grid->GetItemText(row, kUnit);
        item.quantity = PlanNumber(m_grid->GetItemText(row, kQuantity));
        item.amount = PlanNumber(m_grid->GetItemText(row, kAmount));
        item.tooth = m_grid->GetCellName(row, kPlanHidTooth);
        item.alias = m_grid->GetCellName(row, kPlanHidAlias);
        item.stdid = m_grid->GetCellName(row, kPlanHidStdId);
        item.finance2 = m_grid->GetCellName(row, kPlanHidFinance2);
        // Passes on the id of the plan item, so that the charge can be tied to it.
        item.planItem = m_grid->GetCellName(row, kPlanHidItemId);
        items.push_back(item);
    }
    if (items.empty()) {
        ShowMessageBox(QStringLiteral("请选择需要收费的治疗计划详细！"), windowTitle());
        return;
    }
    BusSend<PM_CHARGE_OPEN_REQUEST>(m_busSend, &request, &items);
}

void CFormPlan::OnPrint()
{
    if (!m_plan) {
        ShowMessageBox(QString::fromUtf8(kPickPlan), windowTitle());
        return;
    }
    CPlanNoticePrinter printer(m_busSend);
    // The total is read back from its field, where RecalcTotals put it, so the notice and the tab
    // show the same figure.
    printer.Set(m_plan, m_grid, PlanNumber(ControlText(Control(2015))));
    printer.Print(PrintTarget());
}

void CFormPlan::OnPrintSettings()
{
    CDlgPrintSet dialog(this);
    dialog.DoModal();
}

void CFormPlan::OnSetRevisit()
{
    if (!m_plan) {
        ShowMessageBox(QString::fromUtf8(kPickPlan), windowTitle());
        return;
    }
    REVIEW_REQUEST request;
    request.patient = m_plan->GetPatient();
    request.doctor = m_plan->GetDoctor();
    request.source = m_plan->GetId();
    request.sourceKind = kReviewOfPlan;
    const QDateTime now = HostNow(m_busSend);
    // Without a valid host time the request goes out with its date unset.
    if (now.isValid())
        request.date = now.toString(QStringLiteral("yyyyMMdd"));
    BusSend<PM_REVIEW_NEW>(m_busSend, &request, 0);
}

void CFormPlan::OnShowRemote(bool on)
{
    // Set before LoadPlans, which uses it both for the query and to decide on the headings.
    m_showOuter = on;
    Control(2125)->setVisible(on);
    Control(12043)->setVisible(on);
    Control(12044)->setVisible(on);
    LoadPlans();
    // OnInitialUpdate reads this back in a chain clinic, so the choice holds the next time the tab
    // is created.
    WriteConfigValues(QStringLiteral("Plan"), {{QStringLiteral("bShowOuter"), on ? QStringLiteral("true") : QStringLiteral("false")}});
}

void CFormPlan::OnRemoteRefresh() { m_remote->Start(); }

void CFormPlan::ForgetPlan(const QString &planId)
{
    QListWidgetItem *row = FindPlanRow(planId);
    if (!row)
        return;
    CTreatPlanRecord *plan = PlanOf(row);
    // The shown plan is let go before its record is deleted, so that m_plan never points at freed
    // memory.
    if (plan == m_plan) {
        m_plan = nullptr;
        ClearPlanFields();
    }
    {
        // Deleting the item takes it out of the list and may move the selection; the blocker keeps
        // that from running OnSelectionChanged in the middle of the removal.
        const QSignalBlocker quiet(m_list);
        delete row;
    }
    delete plan;
}

// Replaces a listed plan's record with a newly read one; a plan that isn't listed is ignored. If
// the read fails, the old record and its row stay as they were.
void CFormPlan::RereadPlan(const QString &planId)
{
    QListWidgetItem *row = FindPlanRow(planId);
    if (!row)
        return;
    CTreatPlanRecord *fresh = PlanQueries::LoadPlan(m_busSend, planId);
    if (!fresh)
        return;
    CTreatPlanRecord *old = PlanOf(row);
    // The row and m_plan are moved to the new record before the old one is deleted at the end.
    // When the plan is the shown one, ShowPlan rebuilds the item rows, so ticks set in the grid
    // are lost.
    SetPlanRow(row, fresh);
    if (old == m_plan) {
        m_plan = fresh;
        ShowPlan(fresh);
    }
    delete old;
}

// Takes up announced records, those from this client included: the second argument, which marks a
// local echo, is ignored. Nothing is handled before the tab has first shown or while no patient is
// selected.
void CFormPlan::OnNetRecord(const NET_RECORD *record, intptr_t)
{
    if (!record || !m_initialised)
        return;
    const QString patient = CurrentPatientId();
    if (patient.isEmpty())
        return;
    const uint16_t code = NetEventCode(record->flags);
    // The payload is an id in a field of fixed size, followed by a second text up to the end. The
    // second is the patient's id for an added or changed plan and the plan's id for a changed
    // item.
    const QString first = PayloadText(record, 0, NET_ID_FIELD_SIZE);
    const QString second = record->len > NET_ID_FIELD_SIZE ? PayloadText(record, NET_ID_FIELD_SIZE) : QString();
    switch (code) {
    case NET_CHARGE_PLAN_DELETED:
        ForgetPlan(PayloadText(record, 0));
        break;
    case NET_CHARGE_PLAN_ADDED: {
        // Another patient's plan is ignored, and so is one already listed, which would otherwise
        // appear twice.
        if (second != patient || FindPlanRow(first))
            return;
        CTreatPlanRecord *plan = PlanQueries::LoadPlan(m_busSend, first);
        if (!plan)
            return;
        QListWidgetItem *row = InsertPlanRow(plan);
        // Selecting the new row runs OnSelectionChanged, which sets m_plan and shows the plan.
        m_list->setCurrentItem(row);
        row->setSelected(true);
        break;
    }
    case NET_CHARGE_PLAN_CHANGED:
        if (second == patient)
            RereadPlan(first);
        break;
    case NET_CHARGE_PLAN_STATE_CHANGED:
        // No patient check is needed, because RereadPlan does nothing for a plan that isn't in the
        // list.
        RereadPlan(first);
        break;
    case NET_CHARGE_PLAN_ITEM_CHANGED: {
        // With no plan shown the grid has no item rows, so the loop below finds nothing.
        if (m_plan && second != m_plan->GetId())
            return;
        for (int row = 1; row < m_grid->GetRowCount(); ++row) {
            if (m_grid->GetCellName(row, kPlanHidItemId) != first)
                continue;
            PlanQueries::PlanItem item;
            if (PlanQueries::LoadItem(m_busSend, first, &item)) {
                // Rewrites the found row in place, so the other rows and their ticks are
                // untouched; the totals follow because the amount or the charge date may have
                // changed.
                AddItemRow(item, row);
                m_grid->Refresh();
                RecalcTotals();
            }
            break;
        }
        break;
    }
    default:
        break;
    }
}
