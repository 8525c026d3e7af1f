// Start-up registrations, the menu-bar entries at login, the commands and the
// bus services of the treatment module.
#include "treatmentmodule.h"

#include "cconfig.h"
#include "cdlg_class.h"
#include "cdlg_class2.h"
#include "cdlg_treatlog.h"
#include "cformtrack.h"
#include "cformtreatment.h"
#include "cnumstat.h"
#include "ckvdiagnoseview.h"
#include "cconfigsys.h"
#include "csearchbydiagnosis.h"
#include "csearchbytreatment.h"
#include "csearchbyvisitdate.h"
#include "templaterecord.h"
#include "treatmentbus.h"
#include "treatmentdata.h"
#include "treatmenticons.h"
#include "treatmentmenu.h"
#include "treatmentrecord.h"
#include "treatmentschema.h"
#include "treattermrecord.h"

#include "checkright.h"
#include "configxml.h"
#include "netrecordhop.h"
#include "patientrowsdelete.h"
#include "tabledescs.h"
#include "trace.h"
#include "xmldomopt.h"
#include "staffreplacement.h"

#include <QApplication>
#include <QThread>

namespace {

constexpr int kRightOnlyPermitted = 1;   // show only the entries the role holds
constexpr intptr_t kMenuBar = 1;

const TERM_CLASS kTermClasses[] = {{47, "病历部位短语"}, {48, "病历程度短语"}, {49, "病历常用短语"}};

} // namespace

CTreatmentModule *CTreatmentModule::s_instance = nullptr;

CTreatmentModule::CTreatmentModule(PFN_BUS_SEND busSend, MODULE_HANDLE self)
    : m_busSend(busSend)
    , m_self(self)
{
    // The constructor publishes the instance and the destructor clears it, so Instance() is valid
    // only between the two.
    s_instance = this;
    // Free functions, such as OpenBrowser below, have no m_busSend and reach the bus through
    // TreatmentBus(), so it is bound before any of them can run.
    BindTreatmentBus(busSend, self);
    Trace("TREATMENT.DLL Initializing!\n");
}

// The caches delete their rows with their own destructor.
CTreatmentModule::~CTreatmentModule()
{
    Trace("TREATMENT.DLL Terminating!\n");
    s_instance = nullptr;
}

// Without a readable Config.xml the defaults stay and everything is still
// registered, so the tables are made and the rights can be granted.
void CTreatmentModule::OnHostInit(uint8_t *proceed)
{
    // On failure the host is told through proceed, when it gave one, and nothing at all is
    // registered.
    if (!LoadSettings()) {
        if (proceed)
            *proceed = 0;
        return;
    }
    m_settings.customName = GetParameter("CustomName");
    // toInt gives 0 for a missing or non-numeric parameter, so treatOver is then 0.
    m_settings.treatOver = GetParameter("TreatOver").toInt();
    RegisterSettingsPages();
    RegisterRights();
    RegisterSearchPages();
    RegisterServices();
    RegisterTables();
}

// False means only that COM did not start. A Config.xml that cannot be loaded still returns true,
// with the settings left at their defaults.
bool CTreatmentModule::LoadSettings()
{
    CXmlDomOpt xml;
    if (!CXmlDomOpt::IsInitialComSuccess())
        return false;
    // A head office always shows other branches' records. Load sets this itself, so the else
    // branch has to repeat it for the case where Load is not reached.
    if (xml.LoadFile(ConfigXmlPath()))
        m_settings.Load(xml, IsHeadOffice());
    else if (IsHeadOffice())
        m_settings.bShowOuter = true;
    xml.Close();
    return true;
}

// Pages are widgets: only an application with a user interface gets them.
void CTreatmentModule::RegisterSettingsPages()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // The pages are made once and kept by the module; a second initialisation would send the same
    // pointers again.
    if (!m_config)
        m_config = std::make_unique<CConfig>(m_settings);
    if (!m_configSys)
        m_configSys = std::make_unique<CConfigSys>(m_settings);
    BusSend<PM_SETTING_ADD_PAGE>(m_busSend, m_config.get(), 0);
    BusSend<PM_SETTING_ADD_PAGE>(m_busSend, m_configSys.get(), 1);
}

void CTreatmentModule::RegisterRights()
{
    for (const TreatmentMenu::Right &row : TreatmentMenu::Rights()) {
        // The item is a local of the loop, so its address is valid only during the send.
        const RIGHT_ITEM right{row.id, row.name, row.group, TreatmentMenu::RightGroupName(row.group)};
        BusSend<PM_RIGHT_REGISTER>(m_busSend, &right, 0);
    }
}

// A separator first, so the module's pages stand together in the search window.
void CTreatmentModule::RegisterSearchPages()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // The order of creation is the index order used in the table below and promised by
    // SearchPage(): 0 date, 1 diagnosis, 2 treatment. A new page has to be added in both places.
    if (m_searchPages.empty()) {
        m_searchPages.push_back(std::make_unique<CSearchByVisitDate>());
        m_searchPages.push_back(std::make_unique<CSearchByDiagnosis>());
        m_searchPages.push_back(std::make_unique<CSearchByTreatment>());
    }
    const SEARCH_PAGE pages[] = {
        {"----------------------", nullptr},
        {"按就诊日期查询", m_searchPages[0].get()},
        {"患者诊断结果查询", m_searchPages[1].get()},
        {"患者治疗记录查询", m_searchPages[2].get()},
    };
    for (const SEARCH_PAGE &page : pages)
        BusSend<PM_SEARCH_REGISTER_PAGE>(m_busSend, &page, 0);
}

void CTreatmentModule::RegisterServices()
{
    // OnStatQuery answers only queries that carry this same kind number 1 and m_self as owner, so
    // the two places have to change together.
    const STAT_KIND statKind{1, m_self, "就诊次数统计", "月份", "人次"};
    BusSend<PM_STAT_REGISTER_KIND>(m_busSend, &statKind, 0);
    for (const TERM_CLASS &termClass : kTermClasses)
        BusSend<PM_TERM_REGISTER_CLASS>(m_busSend, &termClass, 0);
}

// The registry owns the descriptors and their prototypes from here on.
void CTreatmentModule::RegisterTables()
{
    // The treatment row names its date and patient columns and the three network messages for
    // added, changed and deleted records. The other two rows stop after the flag and leave the
    // remaining fields at their defaults.
    static const TABLE_DESC_ROW kRows[] = {
        {"treatment", &MakeRecord<CTreatmentRecord>, "病历记录", TABLE_FLAG_BUSINESS, "date", 1, nullptr, nullptr, "",
         "patient", {NET_TREAT_ADDED, NET_TREAT_CHANGED, NET_TREAT_DELETED}},
        {"template", &MakeRecord<CTemplateRecord>, "病历模板", TABLE_FLAG_BASIC},
        {"treat_term", &MakeRecord<CTreatTermRecord>, "病历短语", TABLE_FLAG_BASIC},
    };
    for (TABLE_DESC *desc : NewTableDescs(kRows, &TreatmentSchema::RegisteredVersion))
        BusSend<PM_TABLE_REGISTER>(m_busSend, desc, 0);
}

void CTreatmentModule::OnUserLogin()
{
    // A nonzero answer turns on the filter. Otherwise every entry is added, even those the user
    // has no right to, and the right is tested only when the command is chosen.
    const bool onlyHeld = CheckRight(m_busSend, kRightOnlyPermitted, false) != 0;
    for (const TreatmentMenu::Entry &entry : TreatmentMenu::Entries()) {
        if (onlyHeld && !CheckRight(m_busSend, entry.right, false))
            continue;
        // The picture is new for each entry and is nullptr without a GUI application. The command
        // number and m_self come back in OnHostCommand, which uses them to recognise the entry.
        NAV_ITEM item{entry.text, entry.tooltip, NewTreatmentPicture(entry.bitmap), m_self, entry.group, entry.command};
        BusSend<PM_UI_ADD_NAV_ITEM>(m_busSend, &item, kMenuBar);
    }
}

// A menu command, after its right.
void CTreatmentModule::OnHostCommand(int command, MODULE_HANDLE owner)
{
    // Command numbers are small and counted per module, so the owner is compared first; another
    // module's command 1 must not open the records here.
    if (owner != m_self)
        return;
    const int right = TreatmentMenu::CommandRight(command);
    // Right 0 marks a command that is not in the entry table. It is tested first, so CheckRight is
    // never asked about right 0.
    if (right == 0 || !CheckRight(m_busSend, right, true))
        return;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (command == TreatmentMenu::kCommandRecords) {
        // The browser in the new version, the record page in the classic one.
        if (m_settings.bNewVersion)
            BusSend<PM_VIEW_OPEN>(m_busSend, &CFormTreatment::staticMetaObject, "病历信息");
        else
            BusSend<PM_VIEW_OPEN>(m_busSend, &CKvDiagnoseView::staticMetaObject, "病历信息");
    } else if (command == TreatmentMenu::kCommandLog) {
        CDlg_TreatLog dialog(m_settings);
        dialog.exec();
    } else if (command == TreatmentMenu::kCommandStatistics) {
        CNumStat dialog;
        dialog.exec();
    } else if (command == TreatmentMenu::kCommandPhrases) {
        // The grid form belongs to the new record style, the list form to the classic one.
        if (m_settings.bNewVersion) {
            CDlg_Class2 dialog(m_cache);
            dialog.exec();
        } else {
            CDlg_Class dialog(m_cache);
            dialog.exec();
        }
    } else if (command == TreatmentMenu::kCommandTracking) {
        BusSend<PM_VIEW_OPEN>(m_busSend, &CFormTrack::staticMetaObject, "病历追踪");
    }
}

namespace {

// Gives nullptr when no browser is open: view starts as null, and qobject_cast also gives null for
// a null or foreign widget.
CFormTreatment *OpenBrowser()
{
    QWidget *view = nullptr;
    BusSend<PM_VIEW_FIND>(TreatmentBus(), &CFormTreatment::staticMetaObject, &view);
    return qobject_cast<CFormTreatment *>(view);
}

} // namespace

// Records of other workstations arrive on the messaging thread: the open
// browser gets a copy on its own thread; the messaging thread never waits on the screen.
void CTreatmentModule::OnNetReceived(const NET_RECORD *record, bool localEcho)
{
    QCoreApplication *application = QCoreApplication::instance();
    // The cast also fails for a null application, so application->thread() below is reached only
    // with a living one.
    if (!record || !qobject_cast<QApplication *>(application))
        return;
    if (QThread::currentThread() != application->thread()) {
        // The same method runs again on the interface thread, where the thread test no longer
        // matches and the copy reaches the browser. The caller's record is not used after this
        // return.
        DeliverOnUiThread(application, *record, [this, localEcho](const NET_RECORD &copy) { OnNetReceived(&copy, localEcho); });
        return;
    }
    if (CFormTreatment *browser = OpenBrowser())
        browser->OnNetRecord(record, localEcho ? 1 : 0);
}

void CTreatmentModule::OnPatientChanged()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // The record pages reload in both versions, while the browser below exists only in the new
    // one.
    CKvDiagnoseView::LoadAll();
    if (!m_settings.bNewVersion)
        return;
    if (CFormTreatment *browser = OpenBrowser())
        browser->LoadRecords();
}

void CTreatmentModule::OnPatientDeleting(const char *patientId, const char8_t *patientName)
{
    // Without an id there is no patient to match, so nothing is deleted or announced.
    if (!patientId || !*patientId)
        return;
    const QString id = QString::fromUtf8(patientId), name = patientName ? QString::fromUtf8(patientName) : QString();
    QList<TreatmentData::DeletedRecord> gone;
    // The lambda fills gone while the rows are deleted. The broadcasts wait until
    // DeletePatientRows reports success, so a failed delete is not announced to other desks.
    if (DeletePatientRows(TreatmentBus(), name, "病历", [&] { return TreatmentData::DeletePatientRecords(id, name, gone); }))
        for (const TreatmentData::DeletedRecord &row : gone)
            TreatmentData::AnnounceDeletedRecord(row);
}

// The pages are not paged: the lowered number tells the window it saw the last page.
void CTreatmentModule::OnSearchRun(QWidget *page, int *pageNumber)
{
    for (const auto &own : m_searchPages) {
        // Pages are told apart by address. A page of another module matches none, and its page
        // number stays untouched.
        if (page && page == own.get()) {
            own->Query();
            if (pageNumber)
                --*pageNumber;
            return;
        }
    }
}

void CTreatmentModule::OnStatQuery(const STAT_QUERY *query, STAT_MONTH_ROWS *rows)
{
    // A query is passed on only when both pointers are set and owner and kind match the
    // registration; otherwise rows is left as it came.
    if (query && rows && query->owner == m_self && query->kindId == 1)
        TreatmentData::AnswerAnnualQuery(*query, *rows);
}

void CTreatmentModule::OnTableUpgrade(const char *table, int32_t *version)
{
    if (!table || !version || !TreatmentSchema::IsTreatmentTable(table))
        return;
    // Without a recordset the version keeps the value it came with, so no upgrade is reported that
    // did not run.
    CRecordsetLease recordset(TreatmentBus());
    if (recordset)
        *version = TreatmentSchema::Upgrade(recordset.Get(), table, *version);
}

void CTreatmentModule::OnStaffReplaced(int kind, const STAFF_REPLACEMENT *replacement)
{
    // Only staff kind 1 is followed here; ReplaceDoctor is handed over as the step that moves the
    // records.
    if (kind == 1 && replacement)
        StaffReplacement::Follow(m_busSend, *replacement, QStringLiteral("病历"), &TreatmentData::ReplaceDoctor);
}
