/*
 * Finds patients by birthday, ignoring the year: either one month and day or a range from one day
 * to another. The constructor fills the inputs with today's date and selects the one-day mode.
 * Query reads the chosen mode and passes numbers to BornOn, or the padded texts from RangeBounds
 * to BornBetween; both results go through Fill without paging.
 */
#include "csearchbybirthday.h"

#include "patienthelpers.h"
#include "patientsearchqueries.h"

#include "messagebox.h"

#include <QDate>
#include <QIntValidator>
#include <QLineEdit>
#include <QRadioButton>

namespace {

const CSearchPage::Column kBirthdayColumns[] = {
    {"病历号", 60, nullptr, CSearchPage::Show::Number},
    {"姓名", 60, "name", CSearchPage::Show::Text},
    {"生日", 180, "birthdaydate", CSearchPage::Show::Date},
    {"地址", 200, "address", CSearchPage::Show::Masked},
    {"联系电话", 100, "phone", CSearchPage::Show::Masked},
    {"手机", 100, "mobile", CSearchPage::Show::Masked},
    {"初诊医生", 70, "first_doctor", CSearchPage::Show::Doctor},
};

// A blank or unreadable field gives 0. The one-day search passes that on as an open month or day,
// while RangeBounds rejects it.
int Number(const QLineEdit *edit)
{
    return edit->text().trimmed().toInt();
}

// Pads with a zero, so 7 becomes "07"; the fixed width lets "MMdd" texts sort in calendar order.
QString TwoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

CSearchByBirthday::CSearchByBirthday(QWidget *parent)
    : CSearchPage(parent)
{
    m_oneDay = new QRadioButton(QStringLiteral("生日"), this);
    m_oneDay->setObjectName(QStringLiteral("oneDay"));
    AddToRow(m_oneDay);
    m_month = AddEdit(QStringLiteral("月"), QStringLiteral("month"));
    m_day = AddEdit(QStringLiteral("日"), QStringLiteral("day"));
    // Radio buttons with the same parent exclude one another, so checking this one unchecks
    // m_oneDay, and Query needs to test only that one.
    m_range = new QRadioButton(QStringLiteral("从"), this);
    m_range->setObjectName(QStringLiteral("range"));
    AddToRow(m_range);
    m_startMonth = AddEdit(QStringLiteral("月"), QStringLiteral("startMonth"));
    m_startDay = AddEdit(QStringLiteral("日 到"), QStringLiteral("startDay"));
    m_endMonth = AddEdit(QStringLiteral("月"), QStringLiteral("endMonth"));
    m_endDay = AddEdit(QStringLiteral("日"), QStringLiteral("endDay"));
    const QDate today = QDate::currentDate();
    for (QLineEdit *month : {m_month, m_startMonth, m_endMonth})
        month->setText(TwoDigits(today.month()));
    for (QLineEdit *day : {m_day, m_startDay, m_endDay})
        day->setText(TwoDigits(today.day()));
    for (QLineEdit *edit : {m_month, m_day, m_startMonth, m_startDay, m_endMonth, m_endDay}) {
        edit->setMinimumWidth(30);
        edit->setMaximumWidth(40);
        // The validator's parent is the edit, which deletes it.
        edit->setValidator(new QIntValidator(0, 31, edit));
    }
    m_oneDay->setChecked(true);
}

void CSearchByBirthday::Query()
{
    CGridCtrl *grid = SetUpGrid(kBirthdayColumns);
    if (!grid)
        return;
    const QString own = GetOwnPatientFilter();
    if (m_oneDay->isChecked()) {
        const int month = Number(m_month);
        const int day = Number(m_day);
        Fill(grid, kBirthdayColumns, [&](IDbRecordset *rs) { return PatientSearchQueries::BornOn(rs, month, day, own); });
        return;
    }
    QString start;
    QString end;
    // The grid was emptied by SetUpGrid already, so a missing field leaves it with its header
    // alone.
    if (!RangeBounds(start, end))
        return;
    Fill(grid, kBirthdayColumns, [&](IDbRecordset *rs) { return PatientSearchQueries::BornBetween(rs, start, end, own); });
}

bool CSearchByBirthday::RangeBounds(QString &start, QString &end) const
{
    // The order of the table decides which message comes first; the check stops at the first field
    // that is blank or 0, so one message appears at a time.
    const struct {
        QLineEdit *edit;
        const char *missing;
    } fields[] = {
        {m_startMonth, "请填写起始时间的月份！"},
        {m_startDay, "请填写起始时间的日期！"},
        {m_endMonth, "请填写结束时间的月份！"},
        {m_endDay, "请填写结束时间的日期！"},
    };
    for (const auto &field : fields) {
        if (Number(field.edit) <= 0) {
            ShowMessageBox(QString::fromUtf8(field.missing), QString());
            return false;
        }
    }
    // March 5 becomes "0305". A range from December 20 to January 10 gives "1220" and "0110"; the
    // start is then the greater text and is handed on unswapped.
    start = TwoDigits(Number(m_startMonth)) + TwoDigits(Number(m_startDay));
    end = TwoDigits(Number(m_endMonth)) + TwoDigits(Number(m_endDay));
    return true;
}
