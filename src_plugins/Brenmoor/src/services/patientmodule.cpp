#include "patientmodule.h"

#include "patientdeletion.h"

#include "annualstatistics.h"
#include "bufferfunctions.h"
#include "callinrecord.h"
#include "cconfigpage.h"
#include "cconfigpagesys.h"
#include "cdlg_card.h"
#include "cdlg_doclist.h"
#include "cdlg_newpatient.h"
#include "cdlg_statistic_fexam.h"
#include "cdlg_statistic_first.h"
#include "cdlg_statistic_patlog.h"
#include "cdlgcaller.h"
#include "cdlglogtrans.h"
#include "cdlgpatient.h"
#include "cdlgpatlog.h"
#include "cdlgsearch.h"
#include "hostwindow.h"
#include "statisticframe.h"
#include "summaryrearm.h"
#include "cdlgfirstexam.h"
#include "cformcheck.h"
#include "ckvbasicinfoform.h"
#include "cquicksearchwnd.h"
#include "cworkspace.h"
#include "dayvisits.h"
#include "firstexamrecord.h"
#include "friendsrecord.h"
#include "insurancelink.h"
#include "netfollowups.h"
#include "overallcheckrecord.h"
#include "patientbus.h"
#include "patientglobals.h"
#include "patientmenu.h"
#include "patienthelpers.h"
#include "patientpictures.h"
#include "patientschema.h"
#include "patientservices.h"
#include "patlogrecord.h"
#include "queueticketlink.h"
#include "registrationchecks.h"
#include "searchpages.h"
#include "smstasks.h"

#include "checkright.h"
#include "messagebox.h"
#include "trace.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include "recordsetlease.h"

namespace {

using namespace PatientMenu;

const TERM_CLASS kTermClasses[] = {
    {43, "患者分类"},     {42, "主诉(患者信息)"}, {51, "职业"},         {7, "国籍"},
    {8, "民族"},          {9, "就诊目的"},        {10, "就诊方式"},     {11, "知晓方式"},
    {18, "患者备注信息"}, {50, "患者治疗禁忌"},   {41, "龋齿填充情况"}, {60, "排队叫号业务分类"},
};

TABLE_DESC *NewDescriptor(CTableRecord *record, int version, const char *caption, int flags)
{
    auto *desc = new TABLE_DESC;
    desc->record = record;
    desc->version = version;
    desc->caption = caption;
    desc->flags = flags;
    return desc;
}

void SetCodes(TABLE_DESC *desc, uint16_t add, uint16_t change, uint16_t remove)
{
    desc->addCode = add;
    desc->changeCode = change;
    desc->deleteCode = remove;
}

} // namespace

CPatientModule::CPatientModule(PFN_BUS_SEND busSend, MODULE_HANDLE self)
    : m_busSend(busSend)
    , m_self(self)
    , m_services(std::make_unique<CPatientServices>(this))
    , m_netFollowUps(std::make_unique<CNetFollowUps>(this))
{
    BindPatientBus(busSend, self);
    CDlg_NewPatient::SetDoctorListPicker(&CDlg_DocList::Pick);
    Trace("BRENMOOR.DLL Initializing!");
}

CPatientModule::~CPatientModule()
{
    CloseQuickBuffer();
    delete m_workSpace.data();
    delete m_quickSearch.data();
    // Their code leaves with the module.
    CDlg_NewPatient::SetDoctorListPicker(nullptr);
    delete m_doctorStatistics.data();
    delete m_registrationLog.data();
    delete m_referralLog.data();
    for (const QPointer<QDialog> &window : std::as_const(m_statisticWindows))
        delete window.data();
    Trace("BRENMOOR.DLL Terminating!");
}

CWorkSpace *CPatientModule::WorkSpace()
{
    if (!m_workSpace)
        m_workSpace = new CWorkSpace;
    return m_workSpace;
}

CWorkSpace *CPatientModule::ExistingWorkSpace() const
{
    return m_workSpace;
}

CQuickSearchWnd *CPatientModule::QuickSearch() const
{
    return m_quickSearch;
}

void CPatientModule::OnHostInit(uint8_t *proceed)
{
    Trace("当前目录：%s TOLV.Debug\n", QDir::currentPath().toUtf8().constData());
    InsuranceLink::Start();
    if (!ReadSysConfig()) {
        if (proceed)
            *proceed = 0;
        return;
    }
    QueueTicket::Start();
    QuickBuffer.fileMode = PatientOptions.bFileMode;
    RegisterRights();
    if (IsSelfMode())
        return;
    ReadSystemParameters();
    m_configPage = std::make_unique<CConfigPage>();
    m_configPage->owner = m_self;
    m_configPageSys = std::make_unique<CConfigPageSys>();
    m_configPageSys->owner = m_self;
    BusSend<PM_SETTING_ADD_PAGE>(PatientBus(), m_configPage.get(), 0);
    BusSend<PM_SETTING_ADD_PAGE>(PatientBus(), m_configPageSys.get(), 1);
    RegisterTermClasses();
    RegisterSmsTaskKinds();
    m_searchPages = std::make_unique<CSearchPages>();
    m_searchPages->Register();
    RegisterStatisticKinds(m_self);
    RegisterTables();
    m_started = true;
}

void CPatientModule::LoadQuickLookup()
{
    if (!m_started || QuickBuffer.records)
        return;
    if (QuickBuffer.fileMode)
        OpenQuickIndexFile();
    else
        ReserveQuickBuffer();
}

void CPatientModule::ReadSystemParameters()
{
    PatientParameters.transLog = GetParameter("TransLog").toInt();
    PatientParameters.patlogMode = GetParameter("PatlogMode").toInt();
    PatientParameters.firstExam = GetParameter("FirstExam").toInt();
    PatientParameters.specialUser = GetParameter("SPECIAL_USER");
    if (PatientParameters.IsBrisko())
        QuickBuffer.fileMode = true;
}

void CPatientModule::RegisterRights()
{
    for (const Right &right : Rights()) {
        const RIGHT_ITEM item{right.id, right.name, right.group, right.group == 1 ? "患者" : ""};
        BusSend<PM_RIGHT_REGISTER>(PatientBus(), &item, 0);
    }
}

void CPatientModule::RegisterTermClasses()
{
    for (const TERM_CLASS &termClass : kTermClasses)
        BusSend<PM_TERM_REGISTER_CLASS>(PatientBus(), &termClass, 0);
}

// The registry owns the descriptors and their prototypes from here on.
void CPatientModule::RegisterTables()
{
    constexpr int kHidden = TABLE_FLAG_BUSINESS | TABLE_FLAG_HIDDEN;
    TABLE_DESC *patient =
        NewDescriptor(new CPatientRecord, PatientSchema::kPatientVersion, "患者基本信息", TABLE_FLAG_BUSINESS);
    patient->dateColumn = "start_patient";
    patient->patientColumn = "id";
    SetCodes(patient, NET_PATIENT_ADDED, NET_PATIENT_CHANGED, NET_PATIENT_DELETED);
    patient->syncMode = PatientParameters.IsBrisko() ? 1 : 0;
    TABLE_DESC *patlog =
        NewDescriptor(new CPatlogRecord, PatientSchema::kPatlogVersion, "患者挂号记录", TABLE_FLAG_BUSINESS);
    patlog->dateColumn = "start_patient";
    patlog->dateFormat = 2;
    patlog->patientColumn = "patient";
    SetCodes(patlog, 0, NET_PATIENT_REGISTRATION_CHANGED, NET_PATIENT_REGISTRATION_DELETED);
    TABLE_DESC *firstExam =
        NewDescriptor(new CFirstExamRecord, PatientSchema::kFirstExamVersion, "首诊检查记录", TABLE_FLAG_BUSINESS);
    firstExam->dateColumn = "date";
    firstExam->dateFormat = 2;
    firstExam->patientColumn = "patient";
    SetCodes(firstExam, NET_PATIENT_FIRST_EXAM_ADDED, NET_PATIENT_FIRST_EXAM_CHANGED, NET_PATIENT_FIRST_EXAM_DELETED);
    for (TABLE_DESC *desc : {patient, patlog,
                             NewDescriptor(new CFriendsRecord, PatientSchema::kFriendsVersion, "亲友关系", kHidden),
                             NewDescriptor(new COverallCheckRecord, PatientSchema::kOverallCheckVersion, "病历首页",
                                           kHidden),
                             NewDescriptor(new CCallinRecord, PatientSchema::kCallinVersion, "来电记录", kHidden),
                             firstExam})
        BusSend<PM_TABLE_REGISTER>(PatientBus(), desc, 0);
}

void CPatientModule::OnHostExit()
{
    CloseQuickBuffer();
    QueueTicket::Stop();
}

void CPatientModule::OnNetReceived(const NET_RECORD *record, bool localEcho)
{
    m_netFollowUps->OnNetReceived(record, localEcho);
}

void CPatientModule::OnTableUpgrade(const char *table, int *version)
{
    if (!table || !version || !PatientSchema::IsOwnTable(table))
        return;
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return;
    *version = PatientSchema::Upgrade(table, rs, *version, m_busSend);
}

// Old creation entries without a token are counted by the record numbering once they carry it.
void CPatientModule::OnTableMaintain()
{
    // The visits' summary is the rows' own count, at a head office too.
    {
        BusSend<PM_TABLE_PROGRESS>(PatientBus(), "开始重建每日就诊汇总...", 0);
        CRecordsetLease lease(PatientBus());
        if (lease)
            DayVisits::Summary().Rebuild(lease.Get());   // a failure keeps the summary as it was
    }
    int32_t headOffice = 0;
    BusSend<PM_SETTING_IS_HEAD_OFFICE>(PatientBus(), 0, &headOffice);
    if (headOffice)
        return;
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return;
    rs->Execute("update operlog set token=20496 where token=0 and oper='新增' and obj='患者'");
    BusSend<PM_TABLE_PROGRESS>(PatientBus(), "修复患者相关的操作日志已经完成!", 0);
}

void CPatientModule::OnSearchRun(QWidget *page, int *pageNumber)
{
    if (m_searchPages)
        m_searchPages->Run(page, pageNumber);
}

void CPatientModule::OnSearchShown(QWidget *page)
{
    if (m_searchPages)
        m_searchPages->Shown(page);
}

// ---- commands ----------------------------------------------------------------

bool CPatientModule::NeedsPatient()
{
    if (!CurrentPatient.IsEmpty())
        return true;
    ShowMessageBox(QStringLiteral("请先选择某个患者或者点击【新建患者】按钮。"), QString());
    return false;
}

void CPatientModule::OpenView(const QMetaObject *view, const char *title, int right)
{
    if (CheckRight(m_busSend, right, true))
        BusSend<PM_VIEW_OPEN>(PatientBus(), view, title);
}

void CPatientModule::NewRegistration(bool newPatient)
{
    CDlg_NewPatient dialog(newPatient, true, nullptr);
    dialog.exec();
}

// A new window each time, deleted on close or with the module.
void CPatientModule::ShowStatistic(CStatisticFrame *window)
{
    m_statisticWindows.removeAll(nullptr);
    m_statisticWindows.append(window);
    window->ShowCentred();
}

// Commands of entries not offered yet (see patientmenu.cpp) do nothing.
void CPatientModule::OnHostCommand(int command, MODULE_HANDLE owner)
{
    if (owner != m_self)
        return;
    switch (command) {
    case kBasicInfo:
        OpenView(&CKvBasicInfoForm::staticMetaObject, "患者信息", kRightBrowse);
        break;
    case kOralExam:
        OpenView(&CFormCheck::staticMetaObject, "病历首页", kRightBrowse);
        break;
    case PatientMenu::kReadCard: {
        CDlg_Card dialog;
        dialog.exec();
        break;
    }
    case PatientMenu::kNewPatient:
        if (CPatientServices::BasicInfoFormMayBeLeft() && CheckRight(m_busSend, PatientMenu::kRightNewPatient, true))
            NewRegistration(true);
        break;
    case kDeleteRegistration:
        if (CheckRight(m_busSend, kRightDeleteRegistration, true))
            WorkSpace()->DoRegistrationAction(12);
        break;
    case kRevisit:
        if (!NeedsPatient())
            break;
        if (CurrentPatient.GetBStop() == QLatin1String("1")) {
            ShowMessageBox(QStringLiteral("该患者处于“封存”状态，不能进行挂号！"), QString());
            break;
        }
        if (CheckRight(m_busSend, PatientMenu::kRightRegister, true) && CanRegisterToday(CurrentPatient.GetId().toUtf8().constData()))
            NewRegistration(false);
        break;
    case kCharge:
        if (NeedsPatient())
            BusSend<PM_CHARGE_NEW>(PatientBus(), 0, 0);
        break;
    case kAccept:
        if (CheckRight(m_busSend, kRightAccept, true))
            WorkSpace()->DoRegistrationAction(10);
        break;
    case kReturn:
        if (CheckRight(m_busSend, kRightReturn, true))
            WorkSpace()->DoRegistrationAction(11);
        break;
    case kSendSms:
        WorkSpace()->SendSmsToMarked();
        break;
    case kRefreshWorkList:
        WorkSpace()->Refresh(true);
        break;
    case kFinish:
        WorkSpace()->DoRegistrationAction(14);
        break;
    case kNewBooking:
        WorkSpace()->NewBooking();
        break;
    case kTriage:
        if (CheckRight(m_busSend, kRightTriage, true))
            WorkSpace()->Triage();
        break;
    case kReferral:
        if (CheckRight(m_busSend, kRightReferral, true))
            WorkSpace()->DoRegistrationAction(15);
        break;
    case kFirstExam:
        if (NeedsPatient() && CheckRight(m_busSend, kRightNewFirstExam, true) &&
            CanStartFirstExam(CurrentPatient.GetId().toUtf8().constData())) {
            CDlgFirstExam dialog;
            dialog.exec();
        }
        break;
    case kDoctorStatistics:
        if (CheckRight(m_busSend, kRightWorkStatistics, true)) {
            if (!m_doctorStatistics)
                m_doctorStatistics = new CDlg_Statistic_Patlog;
            m_doctorStatistics->ShowCentred();
        }
        break;
    case kReferralLog:
        if (CheckRight(m_busSend, kRightReferralLog, true)) {
            if (!m_referralLog)
                m_referralLog = new CDlgLogTrans;
            m_referralLog->ShowCentred();
        }
        break;
    case kRegistrationLog:
        if (CheckRight(m_busSend, kRightRegistrationLog, true)) {
            if (!m_registrationLog)
                m_registrationLog = new CDlgPatlog;
            m_registrationLog->ShowCentred();
        }
        break;
    case kFirstVisitAnalysis:
        if (CheckRight(m_busSend, kRightWorkStatistics, true))
            ShowStatistic(new CDlg_Statistic_First);
        break;
    case kFirstExamStatistics:
        if (CheckRight(m_busSend, kRightWorkStatistics, true))
            ShowStatistic(new CDlg_Statistic_FExam);
        break;
    case kAdvancedSearch:
        if (CheckRight(m_busSend, kRightAdvancedSearch, true)) {
            auto *search = new CDlgSearch;
            m_statisticWindows.removeAll(nullptr);
            m_statisticWindows.append(search);
            HostWindow::CentreOverMain(search);
            search->show();
        }
        break;
    case kPatientStatistics:
        if (CheckRight(m_busSend, kRightStatistics, true))
            ShowStatistic(new CDlgPatient);
        break;
    case kCallerLog: {
        CDlgCaller calls;
        calls.exec();
        break;
    }
    default:
        break;
    }
}

// ---- login entries -------------------------------------------------------------

bool CPatientModule::Shown(bool onlyHeld, int right)
{
    return !onlyHeld || CheckRight(m_busSend, right, false);
}

void CPatientModule::AddNavItem(const char *text, const char *tooltip, int picture, int group, int command, int bar)
{
    NAV_ITEM item{text, tooltip, NewPatientPicture(picture), m_self, static_cast<uint16_t>(group),
                  static_cast<uint16_t>(command)};
    BusSend<PM_UI_ADD_NAV_ITEM>(PatientBus(), &item, bar);
}

void CPatientModule::OnUserLogin()
{
    m_summaries.AtLogin({&DayVisits::Summary()});
    // A deletion a desk left between its steps: every module is loaded by now.
    PatientDeletion::FinishLeftOver();
    const bool onlyHeld = CheckRight(m_busSend, kRightOnlyHeld, false);
    BusSend<PM_REMIND_REGISTER_TAB>(PatientBus(), "今日生日", 0);
    AddMenuButtons(onlyHeld);
    if (IsSelfMode())
        return;
    LoadQuickLookup();
    AddPages();
    AddLeftBarButtons(onlyHeld);
    WorkSpace()->Refresh(false);
    SetQuickSearchFilter();
    AddHotKeys();
}

bool CPatientModule::Offered(const Entry &entry, bool onlyHeld)
{
    if (!entry.built)
        return false;
    const bool selfMode = IsSelfMode();
    switch (entry.offer) {
    case Offer::Always:
        break;
    case Offer::SelfModeOnly:
        if (!selfMode)
            return false;
        break;
    case Offer::NotSelfMode:
        if (selfMode)
            return false;
        break;
    case Offer::Caller:
        if (selfMode || !PatientOptions.bCaller)
            return false;
        break;
    case Offer::TransLog:
        if (selfMode || !PatientParameters.transLog)
            return false;
        break;
    case Offer::FirstExam:
        if (selfMode || !PatientParameters.firstExam)
            return false;
        break;
    case Offer::Brisko:
        if (selfMode || !PatientParameters.IsBrisko())
            return false;
        break;
    }
    if (entry.right == 0)
        return true;
    if (entry.right == kRightNewCharge)
        return Shown(onlyHeld, kRightNewCharge) || Shown(onlyHeld, kRightNewPricing);
    return Shown(onlyHeld, entry.right);
}

void CPatientModule::AddMenuButtons(bool onlyHeld)
{
    for (const Entry &entry : MenuBarEntries()) {
        if (Offered(entry, onlyHeld))
            AddNavItem(entry.text, entry.tooltip, entry.picture, entry.group, entry.command, NAV_BAR_MENU);
    }
}

void CPatientModule::AddPages()
{
    if (!m_quickSearch)
        m_quickSearch = new CQuickSearchWnd;
    PAGE_ITEM workList{"患者区", WorkSpace(), nullptr, 1};
    char kind = PAGE_LEFT_BAR;
    BusSend<PM_UI_ADD_PAGE>(PatientBus(), &workList, &kind);
    PAGE_ITEM pane{nullptr, m_quickSearch, NewPatientPicture(2009), 1};
    kind = PAGE_PANE;
    BusSend<PM_UI_ADD_PAGE>(PatientBus(), &pane, &kind);
}

void CPatientModule::AddLeftBarButtons(bool onlyHeld)
{
    for (const Entry &entry : LeftBarEntries()) {
        if (Offered(entry, onlyHeld))
            AddNavItem(nullptr, entry.tooltip, entry.picture, 0, entry.command, NAV_BAR_LEFT);
    }
}

// A doctor limited to his own patients finds only those with the quick search.
void CPatientModule::SetQuickSearchFilter()
{
    if (!m_quickSearch)
        return;
    const bool own = !PatientParameters.IsBrisko() && CheckRight(m_busSend, PatientMenu::kRightOwnPatients, false);
    m_quickSearch->SetFilterAim(own ? CurrentUserId() : QString());
}

void CPatientModule::AddHotKeys()
{
    for (const HotKey &key : HotKeys())
        BusSend<PM_UI_ADD_HOTKEY>(PatientBus(), MakeHotkeyCode(key.command, key.key), m_self);
}

void CPatientModule::OnUserLogout()
{
    CurrentPatient.Clear();
}
