/*
 * Builds the form for a search in receipt notes and passes its text and days to the base class's
 * run.
 */
#include "cdlgsearchnote.h"

#include <QComboBox>

CDlgSearchNote::CDlgSearchNote(PFN_BUS_SEND busSend, QWidget *parent)
    : CChargeSearchGridPage(busSend, ChargeSearchQueries::Page::Note, parent)
{
    AddRange();
    m_note = AddBox("收费备注", QStringLiteral("2003"));
    m_note->setEditable(true);
    m_note->setInsertPolicy(QComboBox::InsertAlphabetically);
    FillOptions();
}

void CDlgSearchNote::FillOptions()
{
    FillNoteBox(m_note, QStringList{QStringLiteral("医保卡")});
}

bool CDlgSearchNote::ReadFilters(ChargeSearchQueries::Filters &filters)
{
    if (!RangeValid())
        return false;
    // Left empty, this makes the statement empty too, and the run then shows the header alone
    // instead of listing every receipt.
    filters.text = m_note->currentText();
    filters.from = RangeText(QStringLiteral("yyyyMMdd"), false);
    filters.to = RangeText(QStringLiteral("yyyyMMdd"), true);
    filters.scope = ChargeSearchQueries::ScopeCondition(m_busSend);
    return true;
}
