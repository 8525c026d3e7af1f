/*
 * Puts together the page sequence for one data operation, runs it and collects the result. The
 * pages are added in the constructor and visited in that order; each stores its values when the
 * user leaves it with Next. Choice() then reads them back by page class, so it is meaningful only
 * after the pages concerned were passed.
 */
#include "datawizard.h"

#include "collectionfinish.h"
#include "dbsortscollection.h"
#include "pickdate.h"
#include "pickdbtype.h"
#include "pickfilename.h"
#include "showoverview.h"
#include "varricktexts.h"

namespace {
// Shared by all wizards of the process; while it is empty, Run() opens the real modal dialog.
CDataWizard::Runner runner;
} // namespace

void CDataWizard::SetRunner(Runner r)
{
    runner = std::move(r);
}

CDataWizard::CDataWizard(int operation, CTableRegistry &registry, QWidget *parent)
    : QWizard(parent), m_operation(operation), m_registry(registry)
{
    setWindowTitle(QString::fromUtf8(VarrickText::kCaption));
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::NoBackButtonOnStartPage, true);
    AddPages();
    resize(620, 520);
}

void CDataWizard::AddPages()
{
    switch (m_operation) {
    case DATA_OP_EXPORT:
    case DATA_OP_CLEAN:
        addPage(new CPickDBType(m_operation));
        addPage(new CDBSortsCollection(m_operation));
        addPage(new CPickDate(m_operation));
        if (m_operation == DATA_OP_EXPORT)
            addPage(new CPickFilename(m_operation));
        break;
    case DATA_OP_IMPORT:
        // The file comes first here: passing its page sets the registry's available tables and the
        // file's date range, which the category and date pages read.
        addPage(new CPickFilename(m_operation));
        addPage(new CShowOverview(m_operation));
        addPage(new CDBSortsCollection(m_operation));
        addPage(new CPickDate(m_operation));
        break;
    case DATA_OP_UPGRADE:
        addPage(new CDBSortsCollection(m_operation));
        break;
    case DATA_OP_EXPORT_PATIENTS:
        // Keeps its own operation so that the category page does not tick every table as it does
        // for DATA_OP_EXPORT. The file page gets DATA_OP_EXPORT and so shows the export hint.
        addPage(new CDBSortsCollection(DATA_OP_EXPORT_PATIENTS));
        addPage(new CPickFilename(DATA_OP_EXPORT));
        break;
    default: break;
    }
    addPage(new CCollectionFinish(m_operation == DATA_OP_EXPORT_PATIENTS ? DATA_OP_EXPORT : m_operation));
}

bool CDataWizard::Run()
{
    if (runner)
        return runner(*this);
    return exec() == QDialog::Accepted;
}

// A page the wizard lacks leaves its part of the choice at the default.
DATA_CHOICE CDataWizard::Choice() const
{
    DATA_CHOICE choice;
    if (auto *sorts = FindPage<CDBSortsCollection>())
        choice.tables = sorts->Chosen();
    if (auto *date = FindPage<CPickDate>())
        choice.range = date->Range();
    if (auto *file = FindPage<CPickFilename>())
        choice.path = file->Path();
    return choice;
}
