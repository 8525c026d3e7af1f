/*
 * Wraps one engine run for each wizard command: prepare the document where there is one, run the
 * chosen tables, then show a closing message. Both exports share ExportTo and differ in the range
 * written to the file and in the patient list. Log lines and overwrite questions reach the engine
 * as callbacks handed over in Engine.
 */
#include "datacommands.h"

#include "datalog.h"
#include "dlgoverwriteask.h"
#include "varricktexts.h"

#include "messagebox.h"
#include "systemtexts.h"
#include "xmldomopt.h"

#include <QApplication>

namespace {

void Tell(const char *text)
{
    ShowMessageBox(QString::fromUtf8(text), QString());
}

// The import stands still in exec() until the answer is there, with its recordset still leased.
int AskInDialog(CTableRecord &imported, CTableRecord &existing)
{
    CDlgOverwriteAsk ask(imported, existing, QApplication::activeWindow());
    ask.exec();
    return ask.Result();
}

} // namespace

CDataCommands::CDataCommands(PFN_BUS_SEND busSend, CDataLog &log, CDataOperation::OverwriteAsker ask)
    : m_busSend(busSend), m_log(log), m_ask(ask ? std::move(ask) : CDataOperation::OverwriteAsker(&AskInDialog))
{
}

CDataOperation CDataCommands::Engine()
{
    // The lambda holds this object's pointer, so the engine must not outlive it; the callers keep
    // theirs as a local.
    return CDataOperation(m_busSend, [this](const QString &line) { m_log.Append(line); }, m_ask);
}

void CDataCommands::Export(const DATA_CHOICE &choice)
{
    m_log.Clear();
    ExportTo(choice, &choice.range, nullptr);
}

void CDataCommands::ExportPatients(const DATA_CHOICE &choice, const QStringList &patientIds)
{
    DATA_CHOICE unlimited = choice;
    // An invalid begin makes IsLimited() false, so no date limits the patients' rows.
    unlimited.range.begin = QDateTime();
    ExportTo(unlimited, nullptr, &patientIds);
}

// A file that cannot be written keeps its old content; the closing message
// comes all the same.
void CDataCommands::ExportTo(const DATA_CHOICE &choice, const DATA_RANGE *fileRange, const QStringList *patientIds)
{
    CXmlDomOpt document;
    const QString refused = CDataFile::Start(document, choice.path, fileRange);
    if (!refused.isEmpty()) {
        ShowMessageBox(refused, QString());
        return;
    }
    CDataOperation engine = Engine();
    engine.Run(DATA_OP_EXPORT, choice.tables, choice.range, &document, patientIds);
    // Returning before SaveFile keeps the emptied document from replacing the file's content when
    // the run got no recordset.
    if (!engine.Connected()) {
        Tell(SystemText::kOperationFailed);
        return;
    }
    document.SaveFile(choice.path);
    document.Close();
    Tell(VarrickText::kExportDone);
}

void CDataCommands::Import(const DATA_CHOICE &choice)
{
    m_log.Clear();
    CXmlDomOpt document;
    if (!document.LoadFile(choice.path)) {
        Tell(VarrickText::kCannotOpenFile);
        return;
    }
    CDataOperation engine = Engine();
    engine.Run(DATA_OP_IMPORT, choice.tables, choice.range, &document);
    document.Close();
    // The connection is tested first, because Refused() is 0 as well after a run without a
    // recordset.
    if (!engine.Connected())
        Tell(SystemText::kOperationFailed);
    else if (engine.Refused() > 0)
        ShowMessageBox(QString::fromUtf8(VarrickText::kImportIncomplete).arg(engine.Refused()), QString());
    else
        Tell(VarrickText::kImportDone);
}

void CDataCommands::CleanUp(const DATA_CHOICE &choice)
{
    m_log.Clear();
    CDataOperation engine = Engine();
    engine.Run(DATA_OP_CLEAN, choice.tables, choice.range, nullptr);
    Tell(engine.Connected() ? VarrickText::kCleanUpDone : SystemText::kOperationFailed);
}
