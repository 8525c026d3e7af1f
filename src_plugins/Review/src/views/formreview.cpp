// See formreview.h. The remote refresh has a 30 s guard of its own: without
// an answer the status reads as a timed-out request.
#include "formreview.h"

#include "buttonrow.h"
#include "cdlgreview.h"
#include "reviewchanges.h"
#include "reviewstore.h"

#include "checkright.h"
#include "configxml.h"
#include "gridctrl.h"
#include "listdate.h"
#include "listgrid.h"
#include "listpatients.h"
#include "messagebox.h"
#include "savewait.h"
#include "remoterefresh.h"
#include "selectedpatient.h"
#include "viewlook.h"
#include "waitedread.h"
#include "workername.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shows revisits in a grid that is filled in two ways: LoadPatientRevisits for the selected
// patient, OnQuery for a date range. Both write rows through FillRow, which also hides the revisit
// id, patient id, branch mark and state in the cells; editing, deleting and selecting work from
// those hidden values. Dialogs opened here do not touch the grid; changes come back through
// OnNetRecord, which finds the row by its id. The bus and the openers below are shared by all
// instances and are set through the static setters.
PFN_BUS_SEND reviewViewBus = nullptr;
FormReview::Opener openWorkload = nullptr;
FormReview::Opener openSatisfaction = nullptr;
FormReview::Opener openRules = nullptr;

constexpr int kReviewGridId = 2000;
constexpr int kReviewSyncTimeout = 30000;
constexpr int kRightWorkload = 340;
constexpr int kRightSatisfaction = 342;
constexpr int kRightNewRevisit = 343;
constexpr int kRightEditRevisit = 344;
constexpr int kRightDeleteRevisit = 345;
// Named after the column's visible text, not after what the cell hides: the cell name under
// kColPatient is the revisit id, and the one under kColDoctor is the patient id.
constexpr int kColPatient = 0, kColDoctor = 1, kColVisitcon = 4, kColState = 5, kColBranch = 9;

// The order matches the texts in FillRow. The tenth column is used in chain mode only.
const ListGridColumn kReviewListColumns[] = {
    {"患者", 80},     {"治疗医生", 80}, {"治疗时间", 80}, {"回访时间", 80}, {"回访内容", 120},
    {"满意程度", 70}, {"患者反馈", 150}, {"回访人", 70},  {"备注", 150},    {"域", 80},
};

const QColor kOtherBranchColour(224, 224, 224);

QString RevisitPatientName(PFN_BUS_SEND busSend, const QString &patientId)
{
    QString name;
    // Held in a local so that the pointer passed to the bus stays valid during the call.
    const QByteArray id = patientId.toUtf8();
    BusSend<PM_PATIENT_GET_NAME>(busSend, id.constData(), &name);
    return name;
}

} // namespace

void FormReview::SetModuleBus(PFN_BUS_SEND busSend)
{
    reviewViewBus = busSend;
}

void FormReview::SetOpeners(Opener workload, Opener satisfaction, Opener rules)
{
    openWorkload = workload;
    openSatisfaction = satisfaction;
    openRules = rules;
}

void FormReview::OpenSatisfaction(PFN_BUS_SEND busSend, QWidget *parent)
{
    if (openSatisfaction)
        openSatisfaction(busSend, parent);
}

FormReview::FormReview(QWidget *parent)
    : FormReview(nullptr, parent)
{
}

// Without a bus of its own the view takes the module's, so SetModuleBus has to run before a view
// is built through the one-argument constructor. The member is set before Build, which already
// reads over the bus.
FormReview::FormReview(PFN_BUS_SEND busSend, QWidget *parent)
    : QWidget(parent)
    , m_busSend(busSend ? busSend : reviewViewBus)
{
    setObjectName(QStringLiteral("FormReview"));
    setWindowTitle(QStringLiteral("回访信息"));
    Build();
}

FormReview::~FormReview() = default;

// The scope is read first because the later steps depend on it: m_chainMode decides the number of
// grid columns, and m_showOuter what is loaded. The first load comes last, since it writes to both
// the grid and the status label.
void FormReview::Build()
{
    ViewLook::PaintPage(this, true);
    QString stored;
    ReadConfigValue(QStringLiteral("Review"), QStringLiteral("bShowOuter"), stored);
    // Only the exact text "true" counts as on, which is what OnShowOuter writes.
    const ViewLook::Scope scope = ViewLook::ReadScope(m_busSend, stored == QStringLiteral("true"));
    const bool headOffice = scope.headOffice;
    m_showOuter = scope.showOuter;
    m_chainMode = scope.chainMode;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    auto *top = new QHBoxLayout;
    top->addWidget(BuildQueryBox());
    top->addWidget(BuildButtons());
    top->addStretch();
    layout->addLayout(top);
    auto *remote = new QHBoxLayout;
    m_showOuterBox = new QCheckBox(QStringLiteral("显示远程记录"), this);
    m_showOuterBox->setObjectName(QStringLiteral("showOuter"));
    // Set before the signal is connected. Otherwise a stored "true" would run OnShowOuter while
    // the remote button and the grid do not exist yet.
    m_showOuterBox->setChecked(m_showOuter);
    m_showOuterBox->setVisible(m_chainMode && !headOffice);
    connect(m_showOuterBox, &QCheckBox::toggled, this, &FormReview::OnShowOuter);
    m_remoteButton = new QPushButton(QStringLiteral("远程刷新"), this);
    m_remoteButton->setObjectName(QStringLiteral("remoteRefresh"));
    m_remoteButton->setVisible(m_chainMode && !headOffice && m_showOuter);
    connect(m_remoteButton, &QPushButton::clicked, this, &FormReview::OnRemoteRefresh);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_remote = new CRemoteRefresh(
        m_busSend, NET_REVIEW_ADDED, m_status, [this] { return CurrentPatientId(); }, [this] { LoadPatientRevisits(); },
        kReviewSyncTimeout, this);
    remote->addWidget(new QLabel(QStringLiteral("双击修改回访记录"), this));
    remote->addWidget(m_showOuterBox);
    remote->addWidget(m_remoteButton);
    remote->addWidget(m_status);
    remote->addStretch();
    layout->addLayout(remote);
    BuildGrid();
    layout->addWidget(m_grid, 1);
    m_kind->setCurrentIndex(0);
    LoadPatientRevisits();
}

QWidget *FormReview::BuildQueryBox()
{
    auto *box = new QGroupBox(QStringLiteral("回访查询"), this);
    auto *row = new QHBoxLayout(box);
    const QDate today = QDate::currentDate();
    m_from = new QDateEdit(today, box);
    m_from->setObjectName(QStringLiteral("from"));
    m_to = new QDateEdit(today, box);
    m_to->setObjectName(QStringLiteral("to"));
    for (QDateEdit *picker : {m_from, m_to}) {
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        picker->setCalendarPopup(true);
    }
    m_kind = new QComboBox(box);
    m_kind->setObjectName(QStringLiteral("kind"));
    // The position is the value: OnQuery passes the index to the store as the kind, 0 for all, 1
    // for open and 2 for done. Reordering the entries changes what is queried.
    m_kind->addItems({QStringLiteral("全部"), QStringLiteral("未回访"), QStringLiteral("已回访")});
    auto *query = new QPushButton(QStringLiteral("查 询"), box);
    query->setObjectName(QStringLiteral("query"));
    connect(query, &QPushButton::clicked, this, &FormReview::OnQuery);
    row->addWidget(new QLabel(QStringLiteral("从"), box));
    row->addWidget(m_from);
    row->addWidget(new QLabel(QStringLiteral("到"), box));
    row->addWidget(m_to);
    row->addWidget(new QLabel(QStringLiteral("类型"), box));
    row->addWidget(m_kind);
    row->addWidget(query);
    return box;
}

QWidget *FormReview::BuildButtons()
{
    auto *box = new QGroupBox(QStringLiteral("回访统计"), this);
    auto *row = new QHBoxLayout(box);
    AddButtons<FormReview>(row, box, this,
                           {{"工作量", "workload", &FormReview::OnWorkload},
                            {"满意度", "satisfaction", &FormReview::OnSatisfaction},
                            {"新增", "new", &FormReview::OnNew},
                            {"删除", "delete", &FormReview::OnDelete},
                            {"自动追踪设置", "rules", &FormReview::OnRules}});
    return box;
}

void FormReview::BuildGrid()
{
    m_grid = new CGridCtrl;
    m_grid->Create(QRect(), this, kReviewGridId);
    m_grid->setObjectName(QStringLiteral("grid"));
    ListGrid::SetLook(m_grid, &m_mgr);
    m_grid->SetHeaderSort(true);
    // Several rows may be selected at once; OnDelete collects them all.
    m_grid->SetSingleRowSelection(false);
    // Nine columns, or ten with the branch column in chain mode. FillRow tells the two apart by
    // the column count.
    ListGrid::SetHeaderSize(m_grid, m_chainMode ? 10 : 9);
    for (int col = 0; col < m_grid->GetColumnCount(); ++col)
        ListGrid::SetHeaderCell(m_grid, col, kReviewListColumns[col].header, kReviewListColumns[col].width);
    connect(m_grid, &CGridCtrl::notify, this, &FormReview::OnGridNotice);
}

void FormReview::ClearRows()
{
    m_grid->DeleteNonFixedRows();
}

// An empty id means that no patient is selected; callers test for that.
QString FormReview::CurrentPatientId() const
{
    PATIENT_ID_NAME patient;
    return GetSelectedPatient(m_busSend, &patient, false) ? patient.id : QString();
}

void FormReview::LoadPatientRevisits()
{
    // SelectRowPatient lowers this flag while it changes the patient, so that a reload set off by
    // that change does not replace the list the user clicked in.
    if (!m_followPatient)
        return;
    ClearRows();
    const QString patient = CurrentPatientId();
    if (!patient.isEmpty()) {
        // A patient switch waits for rows another client holds off the interface thread.
        for (const auto &revisit : ReadWaiting(this, m_busSend, [&] { return ReviewStore::OfPatient(m_busSend, patient, m_showOuter); }))
            FillRow(*revisit, -1);
    }
    m_grid->Refresh();
    m_status->clear();
}

// Writes one revisit into the given row, or appends a row when the number is negative. Each cell,
// hidden value and colour is set anew, so the same code serves new rows and rows being updated. A
// revisit with a non-empty section belongs to another branch.
void FormReview::FillRow(CReviewRecord &revisit, int row, const CListPatients *patients)
{
    if (row < 0)
        row = m_grid->InsertRow(QString());
    const int contentment = revisit.GetContentment();
    const bool otherBranch = !revisit.GetSection().isEmpty();
    // One text for each of the columns 0 to 8, in the order of the header; the branch in column 9
    // is set apart below, as it may not exist.
    const QString texts[] = {patients ? patients->Name(revisit.GetPatient()) : RevisitPatientName(m_busSend, revisit.GetPatient()),
                             GetWorkerName(m_busSend, revisit.GetDoctor()),
                             ListDate(revisit.GetTreatmentDate()),
                             ListDate(revisit.GetReviewDate()),
                             revisit.GetVisitcon(),
                             ReviewChanges::ContentmentText(contentment),
                             revisit.GetReason(),
                             GetWorkerName(m_busSend, revisit.GetReviewer()),
                             revisit.GetNote()};
    for (int col = 0; col < 9; ++col)
        m_grid->SetItemText(row, col, texts[col]);
    m_grid->SetCellName(row, kColPatient, revisit.GetId());
    m_grid->SetCellName(row, kColDoctor, revisit.GetPatient());
    // OnDelete and EditRow read this mark to tell other branches' rows from this clinic's.
    m_grid->SetItemData(row, kColVisitcon, otherBranch ? 1 : 0);
    m_grid->SetItemData(row, kColState, contentment);
    if (m_grid->GetColumnCount() > kColBranch) {
        QString branch;
        if (otherBranch) {
            const QByteArray section = revisit.GetSection().toUtf8();
            BusSend<PM_ORG_GET_NAME>(m_busSend, section.constData(), &branch);
        }
        m_grid->SetItemText(row, kColBranch, branch);
    }
    // A row of this clinic gets an invalid colour instead of grey, so an updated row does not keep
    // the colour it had.
    for (int col = 0; col < m_grid->GetColumnCount(); ++col)
        m_grid->SetItemBkColour(row, col, otherBranch ? kOtherBranchColour : QColor());
}

void FormReview::OnQuery()
{
    const int kind = m_kind->currentIndex();
    if (kind < 0) {
        ShowMessageBox(QStringLiteral("请选择回访情况"), windowTitle());
        return;
    }
    const QString from = m_from->date().toString(QStringLiteral("yyyyMMdd"));
    const QString to = m_to->date().toString(QStringLiteral("yyyyMMdd"));
    // Read before the grid is cleared, so the previous list stays until the new rows are there.
    const ReviewStore::Revisits revisits = ReviewStore::InDateRange(m_busSend, from, to, kind, m_showOuter);
    ClearRows();
    QStringList patientIds;
    for (const auto &revisit : revisits)
        patientIds << revisit->GetPatient();
    // The names are looked up through one object built from all the ids, instead of one bus
    // request per row as in the patient's own list.
    const CListPatients patients(m_busSend, patientIds);
    for (const auto &revisit : revisits)
        FillRow(*revisit, -1, &patients);
    m_grid->Refresh();
}

void FormReview::OnWorkload()
{
    if (CheckRight(m_busSend, kRightWorkload, true) && openWorkload)
        openWorkload(m_busSend, this);
}

void FormReview::OnSatisfaction()
{
    if (CheckRight(m_busSend, kRightSatisfaction, true))
        OpenSatisfaction(m_busSend, this);
}

void FormReview::OnNew()
{
    if (!CheckRight(m_busSend, kRightNewRevisit, true))
        return;
    // An empty id opens the dialog for a new revisit, where EditRow passes an existing one. No row
    // is added here; it arrives through OnNetRecord.
    CDlgReview dialog(m_busSend, QString(), nullptr, this);
    dialog.exec();
}

// Another branch's row goes at once; a row of this clinic when its deletion
// comes back announced.
void FormReview::OnDelete()
{
    if (!CheckRight(m_busSend, kRightDeleteRevisit, true))
        return;
    if (ShowMessageBox(QStringLiteral("删除选中的回访记录吗？"), QStringLiteral("删除"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Question) == QMessageBox::No)
        return;
    // ids holds every chosen revisit, otherBranch the subset from other branches. With A from this
    // clinic and B from another, ids is A and B, otherBranch only B.
    QStringList ids, otherBranch;
    for (int row = m_grid->GetFixedRowCount(); row < m_grid->GetRowCount(); ++row) {
        if (!m_grid->IsCellSelected(row, kColPatient))
            continue;
        const QString id = m_grid->GetCellName(row, kColPatient);
        ids << id;
        if (m_grid->GetItemData(row, kColVisitcon) == 1)
            otherBranch << id;
    }
    // The list stays painted while the deletion waits for the server.
    QList<ReviewChanges::DeletedRevisit> deleted;
    const ReviewChanges::RevisitNames names = ReviewChanges::ChosenNames(m_busSend, ids);
    CSaveWait wait(this, m_busSend);
    // When this fails, the grid stays as it is and nothing is announced.
    if (!wait.Run([&] { return ReviewChanges::DeleteChosen(m_busSend, ids, names, deleted); })) {
        ShowMessageBox(wait.FailureText(), QStringLiteral("删除"));
        return;
    }
    // Only this clinic's deletions are announced. In the example of A and B, B's row is removed
    // below and A is passed to TellDeleted; A's row goes once OnNetRecord receives the deletion.
    QList<ReviewChanges::DeletedRevisit> ours;
    for (const ReviewChanges::DeletedRevisit &row : deleted) {
        if (!otherBranch.contains(row.id))
            ours << row;
    }
    // Runs from the bottom up, because deleting a row shifts those below it and a forward loop
    // would skip the next one.
    for (int row = m_grid->GetRowCount() - 1; row >= m_grid->GetFixedRowCount(); --row) {
        if (otherBranch.contains(m_grid->GetCellName(row, kColPatient)))
            m_grid->DeleteRow(row);
    }
    m_grid->Refresh();
    ReviewChanges::TellDeleted(m_busSend, ours);
}

void FormReview::OnRules()
{
    if (openRules)
        openRules(m_busSend, this);
}

void FormReview::OnShowOuter(bool on)
{
    // Set before the reload, which passes it to the store. The choice is also written to the
    // configuration, where Build reads it for the next view.
    m_showOuter = on;
    m_remoteButton->setVisible(on);
    LoadPatientRevisits();
    WriteConfigValues(QStringLiteral("Review"),
                      {{QStringLiteral("bShowOuter"), on ? QStringLiteral("true") : QStringLiteral("false")}});
}

void FormReview::OnRemoteRefresh()
{
    m_remote->Start();
}

void FormReview::OnGridNotice(const NM_GRIDVIEW &nm)
{
    // Notices from the header or from outside the rows are dropped, so the handlers below can rely
    // on a row that carries a revisit.
    if (nm.iRow < m_grid->GetFixedRowCount() || nm.iRow >= m_grid->GetRowCount())
        return;
    if (nm.code == NM_CLICK)
        SelectRowPatient(nm.iRow);
    else if (nm.code == NM_DBLCLK)
        EditRow(nm.iRow);
}

// The list stays as it is while the patient changes under it.
void FormReview::SelectRowPatient(int row)
{
    m_followPatient = false;
    const QByteArray patient = m_grid->GetCellName(row, kColDoctor).toUtf8();
    BusSend<PM_PATIENT_SELECT>(m_busSend, patient.constData(), 0);
    m_followPatient = true;
}

void FormReview::EditRow(int row)
{
    if (!CheckRight(m_busSend, kRightEditRevisit, true))
        return;
    // Other branches' revisits can be listed but not edited here; the dialog is not opened for
    // them.
    if (m_grid->GetItemData(row, kColVisitcon) == 1) {
        ShowMessageBox(QStringLiteral("非本机构记录，无权操作！"), windowTitle());
        return;
    }
    CDlgReview dialog(m_busSend, m_grid->GetCellName(row, kColPatient), nullptr, this);
    dialog.exec();
}

// Looks the row up afresh each time, since sorting, inserting and deleting move rows. Returns the
// first match, or -1, which FillRow takes as a request to append.
int FormReview::RowOfRevisit(const QString &id) const
{
    for (int row = m_grid->GetFixedRowCount(); row < m_grid->GetRowCount(); ++row) {
        if (m_grid->GetCellName(row, kColPatient) == id)
            return row;
    }
    return -1;
}

// Applies a change announced for a revisit to the list, but only while a patient is selected. The
// notice supplies just the id; the content is read from the store, and a revisit no longer found
// there leaves the list unchanged.
void FormReview::OnNetRecord(const NET_RECORD &record)
{
    if (CurrentPatientId().isEmpty())
        return;
    const uint16_t code = record.flags & NET_EVENT_MASK;
    const QString id = ReviewChanges::NoticeId(record);
    if (code == NET_REVIEW_ADDED || code == NET_REVIEW_CHANGED) {
        const ReviewStore::Revisits found = ReviewStore::ById(m_busSend, id);
        if (found.isEmpty())
            return;
        // A changed revisit is rewritten in its row; if it is not listed, RowOfRevisit gives -1
        // and it is appended. An added one is appended without a search.
        FillRow(*found.first(), code == NET_REVIEW_CHANGED ? RowOfRevisit(id) : -1);
        m_grid->Refresh();
    } else if (code == NET_REVIEW_DELETED) {
        // Repeats until no row has the id, because an added revisit may be listed twice. The row
        // is searched again after each deletion, as the numbers have shifted.
        for (int row = RowOfRevisit(id); row >= 0; row = RowOfRevisit(id)) {
            m_grid->DeleteRow(row);
            m_grid->Refresh();
        }
    }
}
