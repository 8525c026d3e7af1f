/*
 * Builds the data manager dialog and turns its buttons into runs of the module. Export, import and
 * clean-up first ask a wizard for tables and options and pass the choice to the module's commands;
 * the upgrade opens its wizard from inside the upgrade run; maintenance and repair start at once
 * on their own threads. All share the module's log, which is attached to the text field while the
 * dialog lives.
 */
#include "varrick_ui.h"

#include "datalog.h"
#include "datawizard.h"
#include "varrickmodule.h"
#include "varricktexts.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

CVarrick_UI::CVarrick_UI(CVarrickModule &module, QWidget *parent)
    : QDialog(parent), m_module(module)
{
    setWindowTitle(QString::fromUtf8(VarrickText::kCaption));
    auto *layout = new QGridLayout(this);
    using namespace VarrickText;
    // The row number is also the index into m_buttons, and Button() relies on that order. A new
    // command needs its own row, a larger array and the log moved further down.
    AddCommand(layout, 0, kExport, kHelpTexts[0], &CVarrick_UI::OnExport);
    AddCommand(layout, 1, kImport, kHelpTexts[1], &CVarrick_UI::OnImport);
    AddCommand(layout, 2, kCleanUp, kHelpTexts[2], &CVarrick_UI::OnCleanUp);
    AddCommand(layout, 3, kUpgrade, kHelpTexts[3], &CVarrick_UI::OnUpgrade);
    AddCommand(layout, 4, kMaintain, kHelpTexts[4], &CVarrick_UI::OnMaintain);
    AddCommand(layout, 5, kRepair, kHelpTexts[5], &CVarrick_UI::OnRepair);
    m_log = new QPlainTextEdit(this);
    m_log->setReadOnly(true);
    layout->addWidget(m_log, 6, 0, 1, 2);
    layout->setRowStretch(6, 1);
    resize(640, 560);
    // Attached last, when the text field is fully set up.
    m_module.Log().Attach(m_log);
}

// Lines of runs still going are dropped from now on.
CVarrick_UI::~CVarrick_UI()
{
    m_module.Log().Detach(m_log);
}

void CVarrick_UI::AddCommand(QGridLayout *layout, int row, const char *caption, const char *help,
                             void (CVarrick_UI::*run)())
{
    auto *button = new QPushButton(QString::fromUtf8(caption), this);
    button->setAutoDefault(false);
    auto *text = new QLabel(QString::fromUtf8(help), this);
    text->setWordWrap(true);
    text->setFrameShape(QFrame::StyledPanel);
    text->setMargin(5);
    layout->addWidget(button, row, 0);
    layout->addWidget(text, row, 1);
    connect(button, &QPushButton::clicked, this, run);
    m_buttons[row] = button;
}

QStringList CVarrick_UI::LogLines() const
{
    // Splitting an empty text would give a list with one empty line, so an empty log is answered
    // with an empty list.
    const QString text = m_log->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void CVarrick_UI::OnExport()
{
    CDataWizard wizard(DATA_OP_EXPORT, m_module.Registry(), this);
    if (wizard.Run())
        m_module.Commands().Export(wizard.Choice());
}

void CVarrick_UI::OnImport()
{
    CDataWizard wizard(DATA_OP_IMPORT, m_module.Registry(), this);
    if (wizard.Run())
        m_module.Commands().Import(wizard.Choice());
}

void CVarrick_UI::OnCleanUp()
{
    CDataWizard wizard(DATA_OP_CLEAN, m_module.Registry(), this);
    if (wizard.Run())
        m_module.Commands().CleanUp(wizard.Choice());
}

// The wizard gets the tables due with Available() already filled.
void CVarrick_UI::OnUpgrade()
{
    CDataLog &log = m_module.Log();
    m_module.Upgrade().RunByHand(
        [this, &log](const TABLE_DESC_LIST &, TABLE_DESC_LIST &chosen) {
            // This runs in the middle of RunByHand, after the versions were read and the due
            // tables found. Returning false ends the run with nothing upgraded.
            CDataWizard wizard(DATA_OP_UPGRADE, m_module.Registry(), this);
            if (!wizard.Run())
                return false;
            chosen = wizard.Choice().tables;
            // Cleared only once the choice is confirmed, so cancelling the wizard keeps the lines
            // of the previous command.
            log.Clear();
            return true;
        },
        [&log](const QString &line) { log.Append(line); });
}

void CVarrick_UI::OnMaintain()
{
    // The log is emptied before the thread starts; the other way round, the run's first line could
    // be wiped.
    m_module.Log().Clear();
    m_module.Runs().StartMaintenance();
}

void CVarrick_UI::OnRepair()
{
    m_module.Log().Clear();
    m_module.Runs().StartRepair();
}
