/*
 * Searches patient notes for a text within a date range. The result is not paged: Query uses Fill
 * directly, so the page takes no page number and ignores the row count.
 */
#include "csearchbynote.h"

#include "patienthelpers.h"
#include "patientsearchqueries.h"

#include <QLineEdit>

namespace {

const CSearchPage::Column kNoteColumns[] = {
    {"病历号", 60, nullptr, CSearchPage::Show::Number},
    {"姓名", 60, "name", CSearchPage::Show::Text},
    {"地址", 150, "address", CSearchPage::Show::Masked},
    {"联系电话", 80, "phone", CSearchPage::Show::Masked},
    {"手机", 80, "mobile", CSearchPage::Show::Masked},
    {"初诊医生", 100, "first_doctor", CSearchPage::Show::Doctor},
    {"备注", 200, "note", CSearchPage::Show::Text},
};

} // namespace

CSearchByNote::CSearchByNote(QWidget *parent)
    : CSearchPage(parent)
    , m_text(AddEdit(QStringLiteral("备注："), QStringLiteral("note")))
{
    // Runs after m_text is initialised, so the date pickers stand to the right of the note input.
    AddRange();
}

void CSearchByNote::Query()
{
    if (!RangeValid())
        return;
    const QString text = m_text->text();
    // Without a text the search stops before SetUpGrid and the previous result stays. The text is
    // not trimmed, so blanks alone do start a search.
    if (text.isEmpty())
        return;
    CGridCtrl *grid = SetUpGrid(kNoteColumns);
    if (!grid)
        return;
    const QString from = DateText(m_from);
    const QString to = DateText(m_to);
    const QString own = GetOwnPatientFilter();
    Fill(grid, kNoteColumns, [&](IDbRecordset *rs) { return PatientSearchQueries::ByNote(rs, text, from, to, own); });
}
