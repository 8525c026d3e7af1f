// The print services that other modules call over the bus: a new print
// data file, printing one file or a batch of files with one dialog, and
// deleting the data files afterwards. Printing runs through the module's
// one grid engine (a hidden grid and its manager) or the form printer.
#pragma once

#include "bus.h"

#include <QString>
#include <QStringList>

#include <memory>

class CGridCtrl;
class CGridMgr;
class CMyPrintDialog;
class CXmlDomOpt;
class QPrinter;
class QWidget;

class CPrintService {
public:
    CPrintService();
    ~CPrintService();
    CPrintService(const CPrintService &) = delete;
    CPrintService &operator=(const CPrintService &) = delete;

    // Engine of a PM_PRINT_DOCUMENT: b of the message.
    enum Engine { GridEngine = 0, FormEngine = 1 };

    // The grid engine's hidden window, grid and manager.
    void CreateEngine();
    void DeleteEngine();
    CGridCtrl *Grid() const { return m_grid; }

    // Starts the sender's document at a new data file path; false (and the
    // message) when the document cannot be created.
    bool NewDataFile(CXmlDomOpt *document, QString *path);
    void PrintDocument(PRINT_JOB &job, intptr_t engine);
    void PrintBatch(PRINT_BATCH &batch);

    // "a;b;" -> a, b: text after the last ";" is not a path.
    static QStringList SplitBatch(const QString &dataFiles);

private:
    bool PrintWithGrid(const QString &kind, CMyPrintDialog &dialog, const QStringList &dataFiles);
    bool PrintWithForm(const QString &kind, CMyPrintDialog &dialog, const QString &dataFile);
    void SetMargins(const QString &styleFile);
    static void DeleteDataFiles(const QStringList &dataFiles);

    QWidget *m_window = nullptr;
    CGridCtrl *m_grid = nullptr;
    CGridMgr *m_mgr = nullptr;
};
