// The registry module's handlers, each handing over to the registry, the
// upgrade run, the data commands or the dialog.
#include "varrickmodule.h"

#include "datawizard.h"
#include "varrick_ui.h"
#include "varrickbutton.h"
#include "varricktexts.h"

#include "checkright.h"
#include "navbutton.h"
#include "trace.h"

#include <QApplication>

namespace {
constexpr uint16_t kMenuGroup = 3;
} // namespace

CVarrickModule::CVarrickModule(PFN_BUS_SEND busSend, MODULE_HANDLE self)
    : m_busSend(busSend)
    , m_self(self)
    , m_upgrade(busSend, m_registry)
    , m_commands(busSend, m_log)
    , m_runs(busSend, m_registry, m_log)
{
    Trace("VARRICK.DLL Initializing!\n");
}

CVarrickModule::~CVarrickModule()
{
    m_runs.Wait();
    Trace("VARRICK.DLL Terminating!\n");
}

// Modules that refused to start are gone by now; their descriptors go first.
void CVarrickModule::OnHostStart()
{
    m_registry.DropUnloaded();
    m_upgrade.RunAtStart();
}

// The host frees the modules right after this message, some of them before
// this one: the prototypes are deleted while their code is still there, and
// after the runs that may still read them.
void CVarrickModule::OnHostExit()
{
    m_runs.Wait();
    m_registry.DeleteAll();
}

void CVarrickModule::OnTableRegister(TABLE_DESC *desc)
{
    m_registry.Register(desc);
}

void CVarrickModule::OnTableGetList(intptr_t *list)
{
    if (list)
        *list = reinterpret_cast<intptr_t>(&m_registry.List());
}

void CVarrickModule::OnTableFindByName(const char *table, TABLE_DESC **found)
{
    if (table && found)
        *found = m_registry.FindByName(QString::fromUtf8(table));
}

void CVarrickModule::OnTableFindByCode(uint16_t code, TABLE_DESC **found)
{
    if (code != 0 && found)
        *found = m_registry.FindByCode(code);
}

void CVarrickModule::OnUserLogin()
{
    m_upgrade.TellTablesBehind();
    if (!OffersNavEntry(m_busSend, kRightDataManager))
        return;
    NAV_ITEM item{VarrickText::kCaption, VarrickText::kCaption, NewVarrickButtonPicture(), m_self, kMenuGroup,
                  kCommandOpen};
    BusSend<PM_UI_ADD_NAV_ITEM>(m_busSend, &item, NAV_BAR_MENU);
}

void CVarrickModule::OnHostCommand(int command, MODULE_HANDLE owner)
{
    if (owner != m_self || command != kCommandOpen || !CheckRight(m_busSend, kRightDataManager, true))
        return;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    CVarrick_UI dialog(*this);
    dialog.exec();
}

void CVarrickModule::OnExportPatients(const QStringList *patientIds)
{
    if (!patientIds || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    CDataWizard wizard(DATA_OP_EXPORT_PATIENTS, m_registry, QApplication::activeWindow());
    if (wizard.Run())
        m_commands.ExportPatients(wizard.Choice(), *patientIds);
}

void CVarrickModule::OnTableProgress(const char *line)
{
    if (line)
        m_log.Append(QString::fromUtf8(line));
}
