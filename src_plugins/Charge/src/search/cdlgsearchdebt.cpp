/*
 * Builds the form for receipts paid short and turns it into the filters that the base class's run
 * asks for before each screen.
 */
#include "cdlgsearchdebt.h"

#include <QCheckBox>
#include <QComboBox>

CDlgSearchDebt::CDlgSearchDebt(PFN_BUS_SEND busSend, QWidget *parent)
    : CChargeSearchGridPage(busSend, ChargeSearchQueries::Page::Debt, parent)
{
    AddLabel("查询收费日期");
    AddRange();
    AddLabel("存在欠费的收费记录");
    m_withNote = new QCheckBox(QStringLiteral("并且收费备注包含以下文字"), this);
    m_withNote->setObjectName(QStringLiteral("2031"));
    AddToForm(m_withNote);
    m_note = AddBox(nullptr, QStringLiteral("2003"));
    m_note->setEditable(true);
    m_note->setInsertPolicy(QComboBox::InsertAlphabetically);
    connect(m_withNote, &QCheckBox::toggled, this, &CDlgSearchDebt::EnableNote);
    FillOptions();
    // toggled fires only on a change, so this call gives the note box its first state: disabled,
    // as the check box starts unticked.
    EnableNote();
}

void CDlgSearchDebt::FillOptions()
{
    FillNoteBox(m_note, QStringList());
}

void CDlgSearchDebt::EnableNote()
{
    m_note->setEnabled(m_withNote->isChecked());
}

// Dates are read as they are: this page runs even on a range it cannot read.
bool CDlgSearchDebt::ReadFilters(ChargeSearchQueries::Filters &filters)
{
    filters.from = RangeText(QStringLiteral("yyyyMMdd"), false);
    filters.to = RangeText(QStringLiteral("yyyyMMdd"), true);
    filters.scope = ChargeSearchQueries::ScopeCondition(m_busSend);
    filters.withNote = m_withNote->isChecked();
    // Handed over even with the check box unticked; the statement looks at the text only when
    // withNote is set.
    filters.text = m_note->currentText();
    return true;
}
