// Printing checks everything it needs before the printer starts: the
// format's files, every data file and the printer. When one is missing the
// user is told and nothing prints, so a sender never counts a blank print.
#include "printservice.h"

#include "formprtinter.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "messagebox.h"
#include "myprintdialog.h"
#include "printfolders.h"
#include "printformats.h"
#include "printtexts.h"
#include "xmldomopt.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QWidget>

namespace {

// Runs print jobs from the dialog to the painter. PrintDocument and PrintBatch show one dialog,
// pass its choice to PrintWithGrid or PrintWithForm, and then delete the data files whatever the
// outcome. Both print paths go through Prepare, which sets up the printer and then its paper. The
// hidden window, grid and manager are built at the first grid print and shared by later ones until
// DeleteEngine.
constexpr int kGridId = 2000;

void Tell(const char *text, const QString &argument)
{
    ShowMessageBox(QString::fromUtf8(text).arg(argument), QString());
}

// The isFile test comes first, so a path that names a folder is refused without being parsed.
bool Loads(const QString &path)
{
    CXmlDomOpt doc;
    return QFileInfo(path).isFile() && doc.LoadFile(path);
}

// The chosen printer on the format's paper; a cancelled choice ends
// quietly, an unusable printer is told.
bool Prepare(CMyPrintDialog &dialog, QPrinter &printer, const QString &styleFile)
{
    const PrinterChoice choice = dialog.SetupPrinter(printer);
    if (choice == PrinterChoice::Ready) {
        // Set after SetupPrinter so that the format's paper replaces the printer's default, and
        // before painting starts, when the page size can still take effect.
        printer.setPageSize(PrintFormats::PaperOf(styleFile));
        return true;
    }
    if (choice == PrinterChoice::Unusable)
        Tell(PrintText::kPrinterFailed, printer.printerName());
    return false;
}

} // namespace

CPrintService::CPrintService() = default;

CPrintService::~CPrintService()
{
    DeleteEngine();
}

// Calling it again does nothing, so settings made on the grid earlier survive into the next print.
void CPrintService::CreateEngine()
{
    if (m_window)
        return;
    m_window = new QWidget;
    m_grid = new CGridCtrl(0, 0, 0, 0);
    m_grid->Create(QRect(), m_window, kGridId);
    m_mgr = new CGridMgr;
    m_mgr->SetGridCtrl(m_grid);
    m_grid->SetGridMgr(m_mgr);
    m_mgr->SetGridStyle(1);
}

// The grid goes before the window it was created in, since a Qt parent deletes its children with
// it. Clearing m_window lets CreateEngine build a new engine.
void CPrintService::DeleteEngine()
{
    delete m_grid;
    m_grid = nullptr;
    delete m_mgr;
    m_mgr = nullptr;
    delete m_window;
    m_window = nullptr;
}

// The path is written only on success; a null document returns false without a message.
bool CPrintService::NewDataFile(CXmlDomOpt *document, QString *path)
{
    if (!document)
        return false;
    const QString file = PrintFolders::NewDataFilePath();
    if (!document->CreateDocument(file) || !document->CreateRoot(QStringLiteral("root"))
        || !document->AddRootChild(QStringLiteral("Project"))) {
        ShowMessageBox(QString::fromUtf8(PrintText::kNoNewDataFile), QString());
        return false;
    }
    if (path)
        *path = file;
    return true;
}

// split returns at least one element, so removeLast always has something to remove: "" gives an
// empty list, and "a;b" gives only a.
QStringList CPrintService::SplitBatch(const QString &dataFiles)
{
    QStringList paths = dataFiles.split(QLatin1Char(';'));
    paths.removeLast();
    return paths;
}

// Only paths that IsDataFile accepts are removed; a sender's file from elsewhere is printed but
// kept.
void CPrintService::DeleteDataFiles(const QStringList &dataFiles)
{
    for (const QString &path : dataFiles)
        if (PrintFolders::IsDataFile(path))
            QFile::remove(path);
}

void CPrintService::PrintDocument(PRINT_JOB &job, intptr_t engine)
{
    CMyPrintDialog dialog(job.kind);
    if (dialog.Run()) {
        if (engine == GridEngine)
            PrintWithGrid(job.kind, dialog, {job.dataFile});
        else if (engine == FormEngine)
            PrintWithForm(job.kind, dialog, job.dataFile);
    }
    DeleteDataFiles({job.dataFile});
}

// The dialog appears even for an empty batch. done is set but never cleared here, so the sender
// must start it at false.
void CPrintService::PrintBatch(PRINT_BATCH &batch)
{
    const QStringList paths = SplitBatch(batch.dataFiles);
    CMyPrintDialog dialog(batch.kind);
    if (dialog.Run() && PrintWithGrid(batch.kind, dialog, paths))
        batch.done = true;
    DeleteDataFiles(paths);
}

void CPrintService::SetMargins(const QString &styleFile)
{
    int header = 0, footer = 0, left = 0, right = 0, top = 0, bottom = 0, gap = 0;
    m_grid->GetPrintMarginInfo(header, footer, left, right, top, bottom, gap);
    // Left and top are overwritten after the grid's seven values are fetched, so the other five go
    // back unchanged.
    PrintFormats::ReadMargins(styleFile, left, top);
    m_grid->SetPrintMarginInfo(header, footer, left, right, top, bottom, gap);
}

// All files are loaded once as a check before the printer is touched, so a bad last file stops the
// whole batch and not just its own pages.
bool CPrintService::PrintWithGrid(const QString &kind, CMyPrintDialog &dialog, const QStringList &dataFiles)
{
    if (dataFiles.isEmpty())
        return false;
    const FormatFiles files = PrintFormats::Find(kind, dialog.GetFormatId());
    if (!files.IsFound() || !Loads(files.controlFile) || !Loads(files.styleFile)) {
        Tell(PrintText::kNoStyleFile, files.IsFound() ? files.styleFile : dialog.GetFormatId());
        return false;
    }
    for (const QString &path : dataFiles)
        if (!Loads(path)) {
            Tell(PrintText::kNoDataFile, path);
            return false;
        }
    QPrinter printer(QPrinter::HighResolution);
    // With the full page the origin is the paper's corner, so the margins count from the paper's
    // edge and not from the printable area.
    printer.setFullPage(true);
    QPainter painter;
    if (!Prepare(dialog, printer, files.styleFile))
        return false;
    if (!painter.begin(&printer)) {
        Tell(PrintText::kPrinterFailed, printer.printerName());
        return false;
    }
    CreateEngine();
    SetMargins(files.styleFile);
    // One painter spans all files, which makes a batch a single print job; the flag lives outside
    // the loop so that it carries over from file to file.
    bool firstPage = true;
    for (const QString &path : dataFiles) {
        // The shared grid still holds the previous file's cells, so it is emptied before the style
        // and then the data are loaded.
        m_grid->DeleteAllItems();
        m_mgr->ParaseXMLTplFile(files.styleFile, 0);
        m_mgr->ParaseXMLFile(files.controlFile, path, dialog.GetFormatId(), 1);
        m_grid->PrintPages(printer, painter, firstPage);
    }
    return painter.end();
}

// The chosen format decides only the paper and the files here: form.Print receives no format id.
bool CPrintService::PrintWithForm(const QString &kind, CMyPrintDialog &dialog, const QString &dataFile)
{
    const FormatFiles files = PrintFormats::Find(kind, dialog.GetFormatId());
    QPrinter printer(QPrinter::HighResolution);
    if (!Prepare(dialog, printer, files.styleFile))
        return false;
    CFormPrtinter form;
    return form.Print(files.controlFile, dataFile, &printer);
}
