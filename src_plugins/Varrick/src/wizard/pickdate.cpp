/*
 * Asks for the date range of an operation and turns it into a DATA_RANGE. The editors hold what
 * the user sees, while the dates and the unlimited flag are stored only when the page is left with
 * Next. Range() works from those stored values, so edits not yet confirmed do not count. For an
 * import, the editors are first set from the file that the file name page has inspected.
 */
#include "pickdate.h"

#include "dataoperation.h"
#include "datawizard.h"
#include "pickfilename.h"
#include "varricktexts.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const char kShownDate[] = "yyyy-MM-dd";
} // namespace

// The range starts as the current month up to today: on day 15, addDays(1 - 15) goes back 14 days
// to day 1.
CPickDate::CPickDate(int operation, QWidget *parent)
    : CDataPage(operation, VarrickText::kPageDate, parent)
    , m_start(QDate::currentDate().addDays(1 - QDate::currentDate().day()))
    , m_end(QDate::currentDate())
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf8(VarrickText::kPickRange), this));
    m_limitedRadio = new QRadioButton(QString::fromUtf8(VarrickText::kLimitRange), this);
    m_unlimitedRadio = new QRadioButton(QString::fromUtf8(VarrickText::kNoLimit), this);
    m_limitedRadio->setChecked(true);
    layout->addWidget(m_limitedRadio);
    auto *form = new QFormLayout;
    m_startEdit = new QDateEdit(m_start, this);
    m_endEdit = new QDateEdit(m_end, this);
    for (QDateEdit *edit : {m_startEdit, m_endEdit}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QLatin1String(kShownDate));
    }
    form->addRow(QString::fromUtf8(VarrickText::kStartDate), m_startEdit);
    form->addRow(QString::fromUtf8(VarrickText::kEndDate), m_endEdit);
    layout->addLayout(form);
    layout->addWidget(m_unlimitedRadio);
    layout->addStretch();
    // One connection is enough: the two radio buttons exclude each other, so ticking the other one
    // toggles this one off.
    connect(m_limitedRadio, &QRadioButton::toggled, this, &CPickDate::EnablePickers);
}

void CPickDate::EnablePickers()
{
    m_startEdit->setEnabled(m_limitedRadio->isChecked());
    m_endEdit->setEnabled(m_limitedRadio->isChecked());
}

// An import starts from the range written in its file.
void CPickDate::initializePage()
{
    if (Operation() != DATA_OP_IMPORT)
        return;
    if (const CPickFilename *file = Wizard()->FindPage<CPickFilename>()) {
        // FileInfo() was filled when the file page was passed. A date that can't be parsed leaves
        // its editor as it was, independently of the other.
        const QDateTime begin = CDataFile::ParseDate(file->FileInfo().begin);
        const QDateTime end = CDataFile::ParseDate(file->FileInfo().end);
        if (begin.isValid())
            m_startEdit->setDate(begin.date());
        if (end.isValid())
            m_endEdit->setDate(end.date());
    }
}

bool CPickDate::validatePage()
{
    m_unlimited = m_unlimitedRadio->isChecked();
    // With no limit the stored dates keep their earlier values.
    if (!m_unlimited) {
        m_start = m_startEdit->date();
        m_end = m_endEdit->date();
    }
    return true;
}

DATA_RANGE CPickDate::Range() const
{
    DATA_RANGE range;
    // An invalid begin is the mark for "no limit"; end is set in both cases.
    if (!m_unlimited)
        range.begin = QDateTime(m_start, QTime(0, 0));
    // The last millisecond of the day, so that rows from any time on the end date still fall
    // within the range.
    range.end = QDateTime(m_end, QTime(23, 59, 59, 999));
    return range;
}
