/*
 * Connects the patient module to the host program. OnHostInit reads the settings and registers
 * rights, term classes, search pages and tables over the bus; OnUserLogin then adds buttons, pages
 * and hot keys. Those send numbered commands back to OnHostCommand, which checks rights and opens
 * dialogs or calls the workspace. Network records are handed to the follow-up object.
 * Initialisation has to be complete before a login can load the quick lookup, and self mode leaves
 * both steps early with a reduced set of functions.
 */
#include "patientmodule.h"

#include "annualstatistics.h"
#include "bufferfunctions.h"
#include "callinrecord.h"
#include "cconfigpage.h"
#include "cconfigpagesys.h"
#include "cdlg_card.h"
#include "cdlg_newpatient.h"
#include "cdlg_statistic_fexam.h"
#include "cdlg_statistic_first.h"
#include "cdlg_statistic_patlog.h"
#include "cdlgcaller.h"
#include "cdlgfirstexam.h"
#include "cdlglogtrans.h"
#include "cdlgpatient.h"
#include "cdlgpatlog.h"
#include "cdlgsearch.h"
#include "cformcheck.h"
#include "ckvbasicinfoform.h"
#include "cquicksearchwnd.h"
#include "cworkspace.h"
#include "firstexamrecord.h"
#include "friendsrecord.h"
#include "insurancelink.h"
#include "netfollowups.h"
#include "overallcheckrecord.h"
#include "patientbus.h"
#include "patientglobals.h"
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

// A user who holds this right sees only the buttons of rights he holds. Without it the buttons are
// not filtered by right, and the check takes place when a command runs.
constexpr int kRightOnlyHeld = 1;
constexpr int kRightOwnPatients = 1861;
constexpr intptr_t kMenuBar = 1;
constexpr intptr_t kLeftBar = 10;
// Page kinds are sent as the address of a char, not as a value, hence the type.
constexpr char kPageLeftBar = 11;
constexpr char kPageMenuPane = 2;

struct RightEntry {
    int id;
    const char *name;
    int group;
};

// These ids are repeated as plain numbers in OnHostCommand and in the button lists, so a
// renumbered right has to be changed in all of those places.
const RightEntry kRights[] = {
    {110, "患者信息浏览", 1},
    {kRightOwnPatients, "只能查看初、复诊医生是自己的患者", 1},
    {170, "新增患者", 1},
    {175, "挂号", 1},
    {172, "修改患者", 1},
    {173, "修改初诊医生、日期", 1},
    {174, "修改病历号", 1},
    {180, "删除患者", 1},
    {181, "封存/解封患者档案", 1},
    {182, "患者信息统计", 1},
    {183, "患者高级查询", 1},
    {177, "绑定磁卡", 1},
    {169, "取消磁卡", 1},
    {205, "分诊", 1},
    {190, "接诊", 1},
    {192, "退诊", 1},
    {206, "转诊", 1},
    {176, "删除挂号", 1},
    {201, "显示患者联系方式(否则*号隐藏)", 1},
    {217, "允许对已接诊的挂号进行分诊", 1},
    {218, "新增首诊检查", 1},
    {219, "修改首诊检查", 1},
    {220, "删除首诊检查", 1},
    {207, "查看转诊记录", 8},
    {203, "查看挂号记录", 8},
    {202, "医生工作统计", 8},
};

const TERM_CLASS kTermClasses[] = {
    {43, "患者分类"},     {42, "主诉(患者信息)"}, {51, "职业"},         {7, "国籍"},
    {8, "民族"},          {9, "就诊目的"},        {10, "就诊方式"},     {11, "知晓方式"},
    {18, "患者备注信息"}, {50, "患者治疗禁忌"},   {41, "龋齿填充情况"}, {60, "排队叫号业务分类"},
};

struct HotKey {
    uint8_t command;
    uint8_t key;
};
// Keys F1 to F4 as Windows virtual key codes. They start commands 4, 6, 8 and 9, and the button
// tooltips name the same keys, so both have to change together.
const HotKey kHotKeys[] = {{4, 0x70}, {6, 0x71}, {8, 0x72}, {9, 0x73}};

// Fills only what the tables have in common; RegisterTables adds columns and network codes where a
// table has them.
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

// The helpers get this pointer while the module is still being built and before the bus is bound,
// so their constructors must not send anything or use the module. CNetFollowUps only stores the
// pointer.
CPatientModule::CPatientModule(PFN_BUS_SEND busSend, MODULE_HANDLE self)
    : m_busSend(busSend)
    , m_self(self)
    , m_services(std::make_unique<CPatientServices>(this))
    , m_netFollowUps(std::make_unique<CNetFollowUps>(this))
{
    BindPatientBus(busSend, self);
    Trace("BRENMOOR.DLL Initializing!");
}

// The windows are deleted in the body, while the services and the follow-up object still exist,
// because members are destroyed only afterwards. The kept dialogs sit in QPointers, which turn
// null if a dialog has already been destroyed, and deleting null does nothing.
CPatientModule::~CPatientModule()
{
    // OnHostExit calls this too, so it has to bear a second call.
    CloseQuickBuffer();
    delete m_workSpace.data();
    delete m_quickSearch.data();
    delete m_statisticPatlog.data();
    delete m_logTrans.data();
    delete m_patlog.data();
    Trace("BRENMOOR.DLL Terminating!");
}

// Creates the workspace at first use. That makes a widget, so call it on the user-interface thread
// only.
CWorkSpace *CPatientModule::WorkSpace()
{
    if (!m_workSpace)
        m_workSpace = new CWorkSpace;
    return m_workSpace;
}

// Returns null as long as nobody has needed the workspace, for callers that must not bring it into
// being.
CWorkSpace *CPatientModule::ExistingWorkSpace() const
{
    return m_workSpace;
}

CQuickSearchWnd *CPatientModule::QuickSearch() const
{
    return m_quickSearch;
}

// The order matters: the configuration is needed for the file mode, and the system parameters have
// to be read before RegisterTables, which takes the sync mode of the patient table from them.
void CPatientModule::OnHostInit(bool *proceed)
{
    Trace("当前目录：%s TOLV.Debug\n", QDir::currentPath().toUtf8().constData());
    InsuranceLink::Start();
    // Without a configuration the host is told not to proceed, if it passed a flag, and nothing
    // further is registered.
    if (!ReadSysConfig()) {
        if (proceed)
            *proceed = false;
        return;
    }
    QueueTicket::Start();
    // Must stand before ReadSystemParameters, which may switch file mode on regardless of this
    // option.
    QuickBuffer.fileMode = PatientOptions.bFileMode;
    RegisterRights();
    // Self mode stops after the rights: no settings pages, search pages or tables, and m_started
    // stays false.
    if (IsSelfMode())
        return;
    ReadSystemParameters();
    m_configPage = std::make_unique<CConfigPage>();
    m_configPage->owner = m_self;
    m_configPageSys = std::make_unique<CConfigPageSys>();
    m_configPageSys->owner = m_self;
    // The bus gets bare pointers while the module keeps ownership, so the pages have to live as
    // long as the host may show them.
    BusSend(PM_SETTING_ADD_PAGE, reinterpret_cast<intptr_t>(m_configPage.get()), 0);
    BusSend(PM_SETTING_ADD_PAGE, reinterpret_cast<intptr_t>(m_configPageSys.get()), 1);
    RegisterTermClasses();
    RegisterSmsTaskKinds();
    m_searchPages = std::make_unique<CSearchPages>();
    m_searchPages->Register();
    RegisterStatisticKinds(m_self);
    RegisterTables();
    // Set last, so that LoadQuickLookup does nothing after an initialisation that ended early.
    m_started = true;
}

// Runs at each login, but a buffer that already has records is left alone, so a change of user
// does not load it again.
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
    // An absent parameter is empty text and becomes 0, which leaves the transfer and
    // first-examination buttons out.
    PatientParameters.transLog = GetParameter("TransLog").toInt();
    PatientParameters.patlogMode = GetParameter("PatlogMode").toInt();
    PatientParameters.firstExam = GetParameter("FirstExam").toInt();
    PatientParameters.specialUser = GetParameter("SPECIAL_USER");
    // Can only switch file mode on; otherwise the value from the options stands.
    if (PatientParameters.IsBrisko())
        QuickBuffer.fileMode = true;
}

void CPatientModule::RegisterRights()
{
    for (const RightEntry &right : kRights) {
        // The item is a local that lasts for one pass of the loop, so receivers have to take what
        // they need during the send. Group 1 carries a caption, the other groups an empty one.
        const RIGHT_ITEM item{right.id, right.name, right.group, right.group == 1 ? "患者" : ""};
        BusSend(PM_RIGHT_REGISTER, reinterpret_cast<intptr_t>(&item), 0);
    }
}

void CPatientModule::RegisterTermClasses()
{
    // Unlike the rights, these are pointers into a static table and stay valid after the send.
    for (const TERM_CLASS &termClass : kTermClasses)
        BusSend(PM_TERM_REGISTER_CLASS, reinterpret_cast<intptr_t>(&termClass), 0);
}

// The registry owns the descriptors and their prototypes from here on.
void CPatientModule::RegisterTables()
{
    // Used for relatives, the record front page and incoming calls, while patients, registrations
    // and first examinations are registered without the hidden flag.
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
    // The braced list evaluates its elements in order, so the tables are registered exactly as
    // written here.
    for (TABLE_DESC *desc : {patient, patlog,
                             NewDescriptor(new CFriendsRecord, PatientSchema::kFriendsVersion, "亲友关系", kHidden),
                             NewDescriptor(new COverallCheckRecord, PatientSchema::kOverallCheckVersion, "病历首页",
                                           kHidden),
                             NewDescriptor(new CCallinRecord, PatientSchema::kCallinVersion, "来电记录", kHidden),
                             firstExam})
        BusSend(PM_TABLE_REGISTER, reinterpret_cast<intptr_t>(desc), 0);
}

void CPatientModule::OnHostExit()
{
    // The quick buffer is closed here, ahead of the destructor, while the module still exists.
    CloseQuickBuffer();
    QueueTicket::Stop();
}

void CPatientModule::OnNetReceived(const NET_RECORD *record, bool localEcho)
{
    m_netFollowUps->OnNetReceived(record, localEcho);
}

void CPatientModule::OnTableUpgrade(const char *table, int *version)
{
    // Tables of other modules are ignored. The version is read and written in place, so without a
    // recordset it keeps its old value.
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
    // Starts at 0, so the repair also runs when nobody answers the question.
    int32_t headOffice = 0;
    BusSend(PM_SETTING_IS_HEAD_OFFICE, 0, reinterpret_cast<intptr_t>(&headOffice));
    if (headOffice)
        return;
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return;
    // The condition token=0 makes this repeatable: a row that has its token no longer matches.
    rs->Execute("update operlog set token=20496 where token=0 and oper='新增' and obj='患者'");
    BusSend(PM_TABLE_PROGRESS, reinterpret_cast<intptr_t>("修复患者相关的操作日志已经完成!"), 0);
}

void CPatientModule::OnSearchRun(QWidget *page, int *pageNumber)
{
    // The search pages are created late in OnHostInit and do not exist in self mode.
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

// Sends the view's meta-object, not a window, so no form is created here.
void CPatientModule::OpenView(const QMetaObject *view, const char *title, int right)
{
    if (CheckRight(m_busSend, right, true))
        BusSend(PM_VIEW_OPEN, reinterpret_cast<intptr_t>(view), reinterpret_cast<intptr_t>(title));
}

// The dialog is modal and lives on the stack, so it is gone when this returns.
void CPatientModule::NewRegistration(bool newPatient)
{
    CDlg_NewPatient dialog(newPatient, true, nullptr);
    dialog.exec();
}

// Placed in the middle of the main window and shown restored.
void CPatientModule::ShowModeless(QDialog *dialog)
{
    // With the window's centre at 700,450 and the dialog's own centre at 200,150, the dialog's
    // corner goes to 500,300. Without an active window, or if the dialog itself is active, it
    // stays where it is.
    if (QWidget *main = QApplication::activeWindow(); main && main != dialog)
        dialog->move(main->geometry().center() - dialog->rect().center());
    dialog->showNormal();
    dialog->raise();
    dialog->activateWindow();
}

// Keeps one dialog per pointer and shows it again on later calls, so its contents survive between
// them. The QPointer leads to a new dialog if the old one was destroyed.
template <class Dialog>
void CPatientModule::ShowKept(QPointer<QDialog> &kept, int right)
{
    if (!CheckRight(m_busSend, right, true))
        return;
    if (!kept)
        kept = new Dialog;
    ShowModeless(kept);
}

// Creates a fresh dialog for each call; nobody keeps a pointer to it, so it deletes itself when
// closed.
template <class Dialog>
void CPatientModule::ShowNew(int right)
{
    if (!CheckRight(m_busSend, right, true))
        return;
    auto *dialog = new Dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    ShowModeless(dialog);
}

void CPatientModule::OnHostCommand(int command, MODULE_HANDLE owner)
{
    // Command numbers are meaningful only together with their owner, so those of other modules are
    // dropped.
    if (owner != m_self)
        return;
    switch (command) {
    case 2:
        OpenView(&CKvBasicInfoForm::staticMetaObject, "患者信息", 110);
        break;
    case 3:
        OpenView(&CFormCheck::staticMetaObject, "病历首页", 110);
        break;
    case 4: {
        CDlg_Card dialog;
        dialog.exec();
        break;
    }
    case 6:
        // Asks the open form first, so the right is not even checked if the form may not be left.
        if (CPatientServices::BasicInfoFormMayBeLeft() && CheckRight(m_busSend, 170, true))
            NewRegistration(true);
        break;
    case 7:
        // Command numbers and workspace action numbers are separate series: command 7 is action 12
        // here, and command 18 is action 15.
        if (CheckRight(m_busSend, 176, true))
            WorkSpace()->DoRegistrationAction(12);
        break;
    case 8:
        if (!NeedsPatient())
            break;
        if (CurrentPatient.GetBStop() == QLatin1String("1")) {
            ShowMessageBox(QStringLiteral("该患者处于“封存”状态，不能进行挂号！"), QString());
            break;
        }
        // The checks run from left to right, so the test for today's registration is made only for
        // a patient who is not sealed and a user with the right.
        if (CheckRight(m_busSend, 175, true) && CanRegisterToday(CurrentPatient.GetId().toUtf8().constData()))
            NewRegistration(false);
        break;
    case 9:
        if (NeedsPatient())
            BusSend(PM_CHARGE_NEW);
        break;
    case 10:
        if (CheckRight(m_busSend, 190, true))
            WorkSpace()->DoRegistrationAction(10);
        break;
    case 11:
        if (CheckRight(m_busSend, 192, true))
            WorkSpace()->DoRegistrationAction(11);
        break;
    case 12:
        WorkSpace()->SendSmsToMarked();
        break;
    case 13:
        WorkSpace()->Refresh(true);
        break;
    case 14:
        WorkSpace()->DoRegistrationAction(14);
        break;
    case 15:
        ShowKept<CDlg_Statistic_Patlog>(m_statisticPatlog, 202);
        break;
    case 16:
        WorkSpace()->NewBooking();
        break;
    case 17:
        if (CheckRight(m_busSend, 205, true))
            WorkSpace()->Triage();
        break;
    case 18:
        if (CheckRight(m_busSend, 206, true))
            WorkSpace()->DoRegistrationAction(15);
        break;
    case 19:
        ShowKept<CDlgLogTrans>(m_logTrans, 207);
        break;
    case 20:
        ShowKept<CDlgPatlog>(m_patlog, 203);
        break;
    case 21: {
        CDlgCaller dialog;
        dialog.exec();
        break;
    }
    case 22:
        // All three conditions have to hold in this order, since CanStartFirstExam needs the id of
        // a selected patient.
        if (NeedsPatient() && CheckRight(m_busSend, 218, true) &&
            CanStartFirstExam(CurrentPatient.GetId().toUtf8().constData())) {
            CDlgFirstExam dialog;
            dialog.exec();
        }
        break;
    case 23:
        ShowNew<CDlg_Statistic_First>(202);
        break;
    case 24:
        ShowNew<CDlg_Statistic_FExam>(202);
        break;
    case 25:
        ShowNew<CDlgSearch>(183);
        break;
    case 26:
        ShowNew<CDlgPatient>(182);
        break;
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
    // The item names this module as owner, the same handle that OnHostCommand compares before it
    // accepts a command.
    NAV_ITEM item{text, tooltip, NewPatientPicture(picture), m_self, static_cast<uint16_t>(group),
                  static_cast<uint16_t>(command)};
    BusSend(PM_UI_ADD_NAV_ITEM, reinterpret_cast<intptr_t>(&item), bar);
}

// Menu buttons come before the self mode exit because that mode needs them too. AddPages has to
// precede SetQuickSearchFilter, which does nothing until the quick search window exists.
void CPatientModule::OnUserLogin()
{
    const bool onlyHeld = CheckRight(m_busSend, kRightOnlyHeld, false);
    BusSend(PM_REMIND_REGISTER_TAB, reinterpret_cast<intptr_t>("今日生日"), 0);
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

void CPatientModule::AddMenuButtons(bool onlyHeld)
{
    const bool selfMode = IsSelfMode();
    if (Shown(onlyHeld, 183))
        AddNavItem("高级查询", "患者信息高级查询", 2050, 2, 25, kMenuBar);
    // Self mode gets no left bar, so the card button, otherwise found there, goes into the menu.
    if (selfMode)
        AddNavItem("读磁卡", "读磁卡(F1)", 2068, 2, 4, kMenuBar);
    if (Shown(onlyHeld, 170))
        AddNavItem("初诊挂号", "新增患者/初诊挂号(F2)", 2057, 2, 6, kMenuBar);
    if (Shown(onlyHeld, 175))
        AddNavItem("复诊挂号", "复诊挂号(F3)", 2058, 2, 8, kMenuBar);
    if (Shown(onlyHeld, 110)) {
        AddNavItem("患者信息", "患者信息", 2019, 2, 2, kMenuBar);
        AddNavItem("病历首页", "病历首页", 2042, 2, 3, kMenuBar);
    }
    if (selfMode)
        return;
    const bool brisko = PatientParameters.IsBrisko();
    if (PatientOptions.bCaller)
        AddNavItem("来电查询", "来电查询", 2048, 3, 21, kMenuBar);
    if (Shown(onlyHeld, 203))
        AddNavItem("挂号记录", "挂号记录", 2050, 6, 20, kMenuBar);
    // Needs both the system parameter and the right; the parameter also decides on the transfer
    // button of the left bar.
    if (PatientParameters.transLog && Shown(onlyHeld, 207))
        AddNavItem("转诊记录", "转诊记录", 2048, 6, 19, kMenuBar);
    if (Shown(onlyHeld, 202))
        AddNavItem("工作统计", "医生工作统计", 2019, 6, 15, kMenuBar);
    if (brisko && Shown(onlyHeld, 202)) {
        AddNavItem("初诊分析", "初诊患者点诊、流失分析", 2019, 6, 23, kMenuBar);
        AddNavItem("首诊统计", "首诊检查统计", 2019, 6, 24, kMenuBar);
    }
    if (Shown(onlyHeld, 182))
        AddNavItem("患者信息统计", "患者信息统计", 2019, 6, 26, kMenuBar);
}

void CPatientModule::AddPages()
{
    // Created at the first login and used again for later ones.
    if (!m_quickSearch)
        m_quickSearch = new CQuickSearchWnd;
    PAGE_ITEM workList{"患者区", WorkSpace(), nullptr, 1};
    // One variable serves both sends and is passed by address, so a receiver has to read it before
    // BusSend returns.
    char kind = kPageLeftBar;
    BusSend(PM_UI_ADD_PAGE, reinterpret_cast<intptr_t>(&workList), reinterpret_cast<intptr_t>(&kind));
    PAGE_ITEM pane{nullptr, m_quickSearch, NewPatientPicture(2009), 1};
    kind = kPageMenuPane;
    BusSend(PM_UI_ADD_PAGE, reinterpret_cast<intptr_t>(&pane), reinterpret_cast<intptr_t>(&kind));
}

void CPatientModule::AddLeftBarButtons(bool onlyHeld)
{
    const struct {
        const char *tooltip;
        int picture;
        int command;
        int right;   // 0: always
        // Whether the function is switched on at all; this is tested before any right.
        bool offered;
    } buttons[] = {
        {"新增患者/初诊挂号(F2)", 2013, 6, 170, true},
        {"复诊挂号(F3)", 2014, 8, 175, true},
        {"首诊检查", 2060, 22, 218, PatientParameters.firstExam != 0},
        {"分诊", 2046, 17, 205, true},
        {"删除挂号记录(并不删除患者)", 2012, 7, 176, true},
        {"收费(F4)", 2016, 9, -1, true},
        {"发送短信", 2015, 12, 680, true},
        {"新建预约", 2045, 16, 801, true},
        {"接诊", 2011, 10, 190, true},
        {"退诊", 2010, 11, 192, true},
        {"转诊", 2047, 18, 206, PatientParameters.transLog != 0},
        {"完成", 2034, 14, 0, true},
        {"读磁卡(F1)", 2017, 4, 169, true},
        {"刷新工作列表", 2029, 13, 0, true},
    };
    for (const auto &button : buttons) {
        if (!button.offered)
            continue;
        // A negative right stands for either of 210 and 214: under a filtered view a user with
        // only 214 still gets the charge button. A positive value is looked up as it stands.
        const bool shown = button.right == 0 || (button.right < 0 ? Shown(onlyHeld, 210) || Shown(onlyHeld, 214)
                                                                   : Shown(onlyHeld, button.right));
        if (shown)
            AddNavItem(nullptr, button.tooltip, button.picture, 0, button.command, kLeftBar);
    }
}

// A doctor limited to his own patients finds only those with the quick search.
void CPatientModule::SetQuickSearchFilter()
{
    if (!m_quickSearch)
        return;
    const bool own = !PatientParameters.IsBrisko() && CheckRight(m_busSend, kRightOwnPatients, false);
    // Called with empty text as well, so the filter of an earlier user does not stay in the
    // window.
    m_quickSearch->SetFilterAim(own ? CurrentUserId() : QString());
}

void CPatientModule::AddHotKeys()
{
    // The module handle goes along as the owner, so that the key press can be told apart from
    // other modules' commands.
    for (const HotKey &key : kHotKeys)
        BusSend(PM_UI_ADD_HOTKEY, MakeHotkeyCode(key.command, key.key), reinterpret_cast<intptr_t>(m_self));
}

void CPatientModule::OnUserLogout()
{
    // The selected patient is not carried over to the next user's session.
    CurrentPatient.Clear();
}
