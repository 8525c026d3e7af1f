/*
 * Runs a patient search on one text box: Query reads it, sets up the grid from the page's columns
 * and lets Fill run the statement given at construction with the text and own-patient filter.
 */
#include "csearchtextpage.h"

#include "patienthelpers.h"

#include <QLineEdit>

CSearchTextPage::CSearchTextPage(const QString &label, const QString &inputName, std::span<const Column> columns,
                                 TextStatement statement, QWidget *parent)
    : CSearchPage(parent)
    , m_text(AddEdit(label, inputName))
    , m_columns(columns)
    , m_statement(statement)
{
}

void CSearchTextPage::Query()
{
    const QString text = m_text->text();
    if (text.isEmpty())
        return;
    CGridCtrl *grid = SetUpGrid(m_columns);
    if (!grid)
        return;
    const QString own = GetOwnPatientFilter();
    Fill(grid, m_columns, [&](IDbRecordset *rs) { return m_statement(rs, text, own); });
}
