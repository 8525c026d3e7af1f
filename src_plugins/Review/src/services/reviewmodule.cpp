/*
 * Connects the revisit feature to the host's bus. At start it registers its rights, phrase
 * classes, search page and tables, and at login the reminder tab and menu buttons that the user's
 * rights allow. After that the host calls in: commands open the list or the satisfaction
 * statistics, records from the network drive the automatic rules and the open list, and deletions
 * or staff changes elsewhere are carried over to the revisits. The handlers check the pointers
 * they are given first and do nothing when a needed one is null.
 */
#include "reviewmodule.h"

#include "cdlgreview.h"
#include "cdlgstatisticreview.h"
#include "cdlgstatisticsatisfy.h"
#include "cdlgtrack.h"
#include "cunsatisfiedsearchpage.h"
#include "formreview.h"
#include "reviewauto.h"
#include "reviewchanges.h"
#include "reviewrules.h"
#include "reviewschema.h"
#include "reviewstore.h"

#include "checkright.h"
#include "gridctrl.h"
#include "hostnow.h"
#include "listpatients.h"
#include "navbutton.h"
#include "netrecordhop.h"
#include "patientrowsdelete.h"
#include "recordsetlease.h"
#include "remindtab.h"
#include "trace.h"
#include "workername.h"
#include "staffreplacement.h"

#include <QDateTime>
#include <QMetaObject>
#include <QThread>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kReviewRightGroup = 3;
constexpr int kRightBrowse = 690;
constexpr int kRightStatistics = 342;
constexpr int kRightSearch = 341;
constexpr int kRightOnlyHeldButtons = 1;
constexpr char kTodayTab[] = "今日回访";
const QColor kTodayTabColour(230, 240, 230);

const RIGHT_ITEM kReviewRights[] = {
    {690, "回访信息浏览", kReviewRightGroup, "回访"},
    {343, "新增回访记录", kReviewRightGroup, "回访"},
    {344, "填写(修改)回访记录", kReviewRightGroup, "回访"},
    {347, "填写(修改)回访记录时能修改就诊医生", kReviewRightGroup, "回访"},
    {345, "删除回访记录", kReviewRightGroup, "回访"},
    {340, "回访工作量统计", kReviewRightGroup, "回访"},
    {342, "回访满意度统计", kReviewRightGroup, "回访"},
    {341, "不满意回访记录查询", kReviewRightGroup, "回访"},
};

// A telephone receiver over a list: revisits.
void DrawRevisits(QPainter &p)
{
    p.setPen(QPen(QColor(60, 90, 140), 1.2));
    p.setBrush(QColor(235, 240, 250));
    p.drawRect(QRectF(6, 4, 20, 25));
    // Three lines, at y = 10, 16 and 22.
    for (int y = 10; y <= 22; y += 6)
        p.drawLine(QPointF(10, y), QPointF(22, y));
    p.setPen(QPen(QColor(200, 70, 50), 4, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock: a
    // start of 200 degrees and a span of 140 end at 340, which is the lower bow of the circle.
    p.drawArc(QRectF(14, 14, 16, 16), 200 * 16, 140 * 16);
}

// Three bars under a smile: satisfaction.
void DrawSatisfaction(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 150, 90));
    p.drawRect(QRectF(5, 18, 6, 11));
    p.drawRect(QRectF(13, 12, 6, 17));
    p.drawRect(QRectF(21, 6, 6, 23));
    p.setPen(QPen(QColor(230, 160, 40), 2));
    p.drawArc(QRectF(4, 1, 10, 8), 200 * 16, 140 * 16);
}

FormReview *OpenReviewList(PFN_BUS_SEND busSend)
{
    QWidget *view = nullptr;
    // view stays null when no revisit list is open, and the cast passes null on, so callers have
    // to test the result.
    BusSend<PM_VIEW_FIND>(busSend, &FormReview::staticMetaObject, &view);
    return qobject_cast<FormReview *>(view);
}

} // namespace

CReviewModule::CReviewModule(PFN_BUS_SEND busSend, MODULE_HANDLE self)
    : m_busSend(busSend)
    , m_self(self)
    , m_searchPage(std::make_unique<CUnsatisfiedSearchPage>(busSend))
    , m_uiContext(std::make_unique<QObject>())
{
    Trace("REVIEW.DLL Initializing!\n");
    // The list form gets the bus and its dialog openers as statics here, before OnHostCommand can
    // open a list.
    FormReview::SetModuleBus(busSend);
    FormReview::SetOpeners(&CDlgStatisticReview::Open, &CDlgStatisticSatisfy::Open, &CDlgTrack::Open);
}

CReviewModule::~CReviewModule()
{
    Trace("REVIEW.DLL Terminating!\n");
}

// The registry keeps and finally deletes the descriptors.
void CReviewModule::OnHostInit()
{
    for (const RIGHT_ITEM &right : kReviewRights)
        BusSend<PM_RIGHT_REGISTER>(m_busSend, &right, 0);
    for (const TERM_CLASS &termClass : {TERM_CLASS{20, "回访内容"}, TERM_CLASS{21, "回访反馈"}})
        BusSend<PM_TERM_REGISTER_CLASS>(m_busSend, &termClass, 0);
    // The window gets the bare pointer while m_searchPage keeps ownership; OnSearchRunPage
    // recognises its page by comparing this same pointer.
    const SEARCH_PAGE page{"不满意回访记录查询", m_searchPage.get()};
    BusSend<PM_SEARCH_REGISTER_PAGE>(m_busSend, &page, 0);
    for (TABLE_DESC *desc : ReviewSchema::NewTableDescs())
        BusSend<PM_TABLE_REGISTER>(m_busSend, desc, 0);
}

// This workstation's own records plan or remove revisits by the rules, on
// the thread that announced them; the open list hears every record on the
// user-interface thread, from a copy when the record came on another thread.
void CReviewModule::OnNetReceived(const NET_RECORD *record, bool echo)
{
    if (!record)
        return;
    // An echo does not reset the rule cache, because ReviewRuleStore has already put this desk's
    // own change into it before announcing. A record from another desk plans no revisits here,
    // since the desk that made it does so; otherwise they would be planned once per workstation.
    if (echo)
        ReviewAuto::Apply(m_busSend, *record);
    else if (ReviewRules::IsRuleChange(*record))
        ReviewRules::Reset();   // another desk's rule: read again at the next use
    // The callback holds a copy of the bus function instead of this, and looks the list up when it
    // runs, so a list closed in the meantime is simply not found.
    DeliverOnUiThread(m_uiContext.get(), *record, [busSend = m_busSend](const NET_RECORD &received) {
        if (FormReview *view = OpenReviewList(busSend))
            view->OnNetRecord(received);
    });
}

void CReviewModule::OnUserLogin()
{
    // With right 1 a button appears only if the user also holds the right behind it; without right
    // 1 both buttons appear and the rights are checked on the click. For example, a user with
    // right 1 and 690 but not 342 gets the list button and no statistics button.
    const bool onlyHeld = CheckRight(m_busSend, kRightOnlyHeldButtons, false);
    const bool browse = CheckRight(m_busSend, kRightBrowse, false);
    if (browse)
        BusSend<PM_REMIND_REGISTER_TAB>(m_busSend, kTodayTab, 0);
    if (!onlyHeld || browse) {
        const NAV_ITEM button{.text = "回访信息", .tooltip = "回访管理，统计", .bitmap = nullptr, .owner = m_self,
                              .group = 2, .command = kCommandList};
        AddNavButton(m_busSend, NAV_BAR_MENU, button, NavPicture(&DrawRevisits));
    }
    if (!onlyHeld || CheckRight(m_busSend, kRightStatistics, false)) {
        const NAV_ITEM button{.text = "回访统计", .tooltip = "回访满意度统计", .bitmap = nullptr, .owner = m_self,
                              .group = 6, .command = kCommandSatisfaction};
        AddNavButton(m_busSend, NAV_BAR_MENU, button, NavPicture(&DrawSatisfaction));
    }
}

void CReviewModule::OnHostCommand(int command, MODULE_HANDLE owner)
{
    // Commands are small numbers, 1 and 2 here, that another module may use as well, so the owner
    // handle decides whose button was pressed.
    if (owner != m_self)
        return;
    if (command == kCommandList && CheckRight(m_busSend, kRightBrowse, true))
        BusSend<PM_VIEW_OPEN>(m_busSend, &FormReview::staticMetaObject, "回访信息");
    else if (command == kCommandSatisfaction && CheckRight(m_busSend, kRightStatistics, true))
        FormReview::OpenSatisfaction(m_busSend, nullptr);
}

void CReviewModule::OnReviewNew(const REVIEW_REQUEST *request)
{
    if (!request)
        return;
    // exec blocks until the dialog closes, so the request has to stay valid for the length of this
    // call and no longer.
    CDlgReview dialog(m_busSend, QString(), request, nullptr);
    dialog.exec();
}

// The page answers with one page less, so the window offers no next one.
void CReviewModule::OnSearchRunPage(QWidget *page, int32_t *pageNumber)
{
    // The call may concern any registered page, so a foreign one is left alone and its page number
    // untouched. The right is tested last, after the page is known to be this module's.
    if (!page || page != m_searchPage.get() || !CheckRight(m_busSend, kRightSearch, true))
        return;
    m_searchPage->Run();
    if (pageNumber)
        --*pageNumber;
}

void CReviewModule::OnPatientChanged()
{
    if (FormReview *view = OpenReviewList(m_busSend))
        view->LoadPatientRevisits();
}

void CReviewModule::OnRemindFillTab(CGridCtrl *grid, const char *tabName)
{
    if (!grid || !tabName || QString::fromUtf8(tabName) != QString::fromUtf8(kTodayTab))
        return;
    // Cleared before the right is checked, so a user without right 690 gets an empty tab and not
    // the rows filled in for someone else.
    grid->DeleteAllItems();
    if (!CheckRight(m_busSend, kRightBrowse, false))
        return;
    SetRemindTabHeader(grid, QString::fromUtf8(kTodayTab),
                       {{"病历号", 100}, {"姓名", 100}, {"手机", 100}, {"电话", 100}, {"就诊医生", 100}});
    // The date comes from the host's clock and is written as yyyyMMdd, for example 20240305.
    const QString today = HostNow(m_busSend).date().toString(QStringLiteral("yyyyMMdd"));
    const auto revisits = ReviewStore::OpenOn(m_busSend, today);
    QStringList patientIds;
    // The ids are gathered first because the patient lookup is built from the whole list; the
    // second loop then reads each patient's texts from it.
    for (const auto &revisit : revisits)
        patientIds << revisit->GetPatient();
    const CListPatients patients(m_busSend, patientIds);
    for (const auto &revisit : revisits) {
        const QString patient = revisit->GetPatient();
        const int row = AddRemindRow(grid);
        // The cell's name carries the patient id while its text shows the record number, so the
        // row can still be traced to its patient.
        grid->SetCellName(row, 0, patient);
        grid->SetItemText(row, 0, patients.Number(patient));
        grid->SetItemText(row, 1, patients.Name(patient));
        grid->SetItemText(row, 2, patients.Mobile(patient));
        grid->SetItemText(row, 3, patients.Phone(patient));
        grid->SetItemText(row, 4, GetWorkerName(m_busSend, revisit->GetDoctor()));
    }
    PaintRemindTab(grid, kTodayTabColour);
    grid->Refresh();
}

void CReviewModule::OnPatientDeleting(const char *patientId, const char8_t *patientName)
{
    // An empty id is refused as well as a null one, since it names no patient whose revisits could
    // be deleted.
    if (!patientId || !*patientId)
        return;
    const QString id = QString::fromUtf8(patientId), name = patientName ? QString::fromUtf8(patientName) : QString();
    QList<ReviewChanges::DeletedRevisit> gone;
    // The callback fills gone while it deletes, and the other desks are told after
    // DeletePatientRows has reported success. Announcing from inside the callback could report
    // revisits whose deletion then failed.
    if (DeletePatientRows(m_busSend, name, "回访", [&] { return ReviewChanges::DeletePatientRevisits(m_busSend, id, name, gone); }))
        ReviewChanges::TellDeleted(m_busSend, gone);
}

void CReviewModule::OnTableUpgrade(const char *table, int32_t *version)
{
    if (!table || !version || !ReviewSchema::IsReviewTable(table))
        return;
    CRecordsetLease rs(m_busSend);
    // Without a connection the version keeps the value it came with, so the upgrade is not
    // reported as done.
    if (rs)
        *version = ReviewSchema::Upgrade(rs.Get(), table, *version);
}

void CReviewModule::OnStaffReplaced(intptr_t kind, const STAFF_REPLACEMENT *replacement)
{
    // Replacements of any other kind are ignored. Follow supplies the old and new staff ids, and
    // the callback changes them in the revisits.
    if (kind == 1 && replacement)
        StaffReplacement::Follow(m_busSend, *replacement, QStringLiteral("复诊"), [this](const QString &oldId, const QString &newId) {
            return ReviewChanges::ReplaceStaff(m_busSend, oldId, newId);
        });
}
