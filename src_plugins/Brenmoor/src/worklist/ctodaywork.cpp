/*
 * Turns registration records into coloured grid rows and ages the waiting ones. Setup fixes the
 * column layout first, because every later write computes its column from m_base. FillRow writes a
 * row's texts together with the raw ids and times in hidden names; UpdateWaitingTimes later works
 * from those names alone, without the database. Text and hidden name in one cell are often
 * unrelated, so reads must go through Hidden with a TodayHidden index.
 */
#include "ctodaywork.h"

#include "bufferfunctions.h"
#include "patientbus.h"
#include "patientglobals.h"
#include "patienthelpers.h"
#include "patlogrecord.h"
#include "worklistgrid.h"
#include "worklistqueries.h"

#include "gridctrl.h"
#include "gridmgr.h"
#include "workername.h"
#include "recordsetlease.h"

namespace {

const QColor kBlue(0, 120, 255);
const QString kTodayWorkTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Keeps the last eight characters, so a stamp ending in 09:30:00 shows 09:30:00. An empty time
// stays empty, which matters in the finish column: its text tells whether a registration is
// finished.
QString TimeOfDay(const QString &time)
{
    return time.right(8);
}

} // namespace

CTodayWork::CTodayWork(CGridCtrl *grid)
    : m_grid(grid)
{
}

void CTodayWork::Setup(bool transLog)
{
    m_transLog = transLog;
    // The five columns before the optional one have indexes 0 to 4. Without it the doctor is at 5,
    // the wait at 9 and the finish at 10; with it each moves up by one. Index 10 therefore exists
    // in both layouts, as kHidStartDoctor needs.
    m_base = transLog ? 6 : 5;
    QList<LIST_COLUMN> columns{{"No", 27}, {"患者", 60}, {"病历号", 70}, {"￥", 23}, {"N", 25}};
    if (transLog)
        columns.append({"转", 25});
    columns.append({{"接诊医生", 60}, {"希望医生", 60}, {"就诊目的", 60}, {"挂号时间", 60}, {"等候时长", 60},
                    {"完成时间", 60}});
    SetupListColumns(m_grid, columns, 20, true, 1);
}

int CTodayWork::RowCount() const
{
    return m_grid->GetRowCount();
}

QString CTodayWork::Hidden(int row, int col) const
{
    return m_grid->GetCellName(row, col);
}

int CTodayWork::FindRow(int col, const QString &id) const
{
    return FindNamedRow(m_grid, col, id);
}

QString CTodayWork::ReminderMemo(QString remind)
{
    return remind.replace(u'\r', u' ').replace(u'\n', u' ');
}

void CTodayWork::MarkOwing(int row, bool owing)
{
    m_grid->SetItemFgColour(row, 2, owing ? QColor(Qt::red) : QColor(Qt::black));
}

void CTodayWork::SetReminder(int row, const QString &remind)
{
    m_grid->SetItemMemo(row, 2, ReminderMemo(remind));
}

void CTodayWork::MarkFirstExam(int row, bool today)
{
    m_grid->SetItemFgColour(row, 4, today ? kBlue : QColor(Qt::black));
}

// The charge balance, the reminder and today's first examination of one patient.
void CTodayWork::ReadExtras(const QString &patient, int row, const QString &today, QString &memo)
{
    // The three queries share one recordset, so each result is read before the next query replaces
    // it. The lease is separate from the caller's recordset, which the registration record may
    // still be reading.
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return;
    if (WorkListQueries::Balance(rs, patient) > 0)
        MarkOwing(row, Field(rs, "balance").toDouble() < 0);
    if (WorkListQueries::Reminder(rs, patient) > 0)
        memo = ReminderMemo(Field(rs, "remind"));
    if (PatientParameters.firstExam != 0 && WorkListQueries::FirstExamsOn(rs, today, {patient}) > 0)
        MarkFirstExam(row, true);
}

void CTodayWork::FillNameAndNumber(CPatlogRecord &rec, int row, const QString &memo)
{
    const QString patient = rec.GetPatient();
    QString name;
    QString number;
    // The cached record is tried first, with name and number at fields 4 and 2. On this path the
    // reminder is whatever the caller passed, so an empty memo clears the one shown; the query
    // path below brings its own reminder.
    if (GetCachedPatientField(patient.toUtf8().constData(), 4, name)) {
        GetCachedPatientField(patient.toUtf8().constData(), 2, number);
        m_grid->SetItemText(row, 1, name.trimmed());
        m_grid->SetItemText(row, 2, number.trimmed());
        m_grid->SetItemMemo(row, 2, memo);
        return;
    }
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return;
    if (WorkListQueries::NameAndNumber(rs, patient) > 0) {
        m_grid->SetItemText(row, 1, Field(rs, "name"));
        m_grid->SetItemText(row, 2, Field(rs, "str1"));
        m_grid->SetItemMemo(row, 2, Field(rs, "remind"));
    }
}

// Returns the row written, or a negative value when no row could be inserted. The same code serves
// new and existing rows, so each optional text is also written when empty to wipe an old one.
int CTodayWork::FillRow(CPatlogRecord &rec, int row, bool withExtras, const QString &today)
{
    if (row < 0)
        row = m_grid->InsertRow(QString());
    if (row < 0)
        return row;
    m_grid->SetItemText(row, 0, QString::number(row));
    m_grid->SetCellName(row, kHidRegistration, rec.GetId());
    m_grid->SetCellName(row, kHidPatient, rec.GetPatient());
    QString memo;
    if (withExtras)
        ReadExtras(rec.GetPatient(), row, today, memo);
    FillNameAndNumber(rec, row, memo);

    const QString doctor = rec.GetDoctor();
    const PFN_BUS_SEND bus = PatientBus();
    m_grid->SetCellName(row, kHidDoctor, doctor);
    m_grid->SetItemText(row, 3, GetPatlogStateMark(rec.GetState() & 0xFF));
    m_grid->SetItemText(row, 4, rec.GetBOrigin() == 1 ? QStringLiteral("初") : QStringLiteral("复"));
    // Bit 8 of the state marks the referral: a state of 12 (8 + 4) shows the mark, a state of 4
    // leaves the cell blank.
    if (m_transLog)
        m_grid->SetItemText(row, 5, (rec.GetState() & 8) ? QStringLiteral("转") : QString());
    m_grid->SetItemText(row, m_base, GetWorkerName(bus, doctor));
    m_grid->SetItemText(row, m_base + 1, GetWorkerName(bus, rec.GetFavorit()));
    m_grid->SetCellName(row, kHidFavorit, rec.GetFavorit());
    m_grid->SetItemText(row, m_base + 2, rec.GetAim());
    m_grid->SetItemText(row, m_base + 3, TimeOfDay(rec.GetStartPatient()));
    m_grid->SetCellName(row, kHidStartPatient, rec.GetStartPatient());
    // Rounded to whole minutes, so 12.6 shows as 13分. For a patient still waiting,
    // UpdateWaitingTimes replaces this with a running clock.
    m_grid->SetItemText(row, WaitColumn(), QString::asprintf("%.0f分", rec.GetTimeWait()));
    m_grid->SetItemText(row, FinishColumn(), TimeOfDay(rec.GetEndDoctor()));
    m_grid->SetCellName(row, kHidEndDoctor, rec.GetEndDoctor());
    m_grid->SetCellName(row, kHidEndPatient, rec.GetEndPatient());
    m_grid->SetCellName(row, kHidStartDoctor, rec.GetStartDoctor());
    // Clears the waiting colour once a doctor has taken the patient; a row without a doctor keeps
    // its colour until the next waiting update.
    if (!doctor.isEmpty())
        SetRowBackground(row, Qt::white);
    return row;
}

void CTodayWork::SetRowBackground(int row, const QColor &colour)
{
    for (int col = 1; col < m_grid->GetColumnCount(); ++col)
        m_grid->SetItemBkColour(row, col, colour);
}

// Upper bounds belong to the lower step: 30 minutes is still white, 31 is blue, 90 is yellow and
// 91 is pink. Negative minutes, from a start later than now, are white too. From 1440 on the
// colour is invalid, which the caller takes as the order to delete the row.
QColor CTodayWork::WaitingColour(qint64 minutes)
{
    if (minutes <= 30)
        return Qt::white;
    if (minutes <= 60)
        return QColor(128, 191, 255);
    if (minutes <= 90)
        return QColor(230, 220, 130);
    if (minutes < 1440)
        return QColor(250, 200, 200);
    return QColor();
}

void CTodayWork::UpdateWaitingTimes(const QDateTime &now, bool preciseWaiting)
{
    // Backwards, so that deleting a row leaves the rows still to visit in place.
    for (int row = m_grid->GetRowCount() - 1; row >= 1; --row) {
        const QDateTime start = QDateTime::fromString(Hidden(row, kHidStartPatient), kTodayWorkTimeFormat);
        if (!start.isValid())
            continue;
        // A row stops counting once the chosen hidden field is filled: the doctor's start time in
        // precise mode, otherwise the assigned doctor.
        if (!Hidden(row, preciseWaiting ? kHidStartDoctor : kHidDoctor).isEmpty())
            continue;
        const qint64 seconds = now.isValid() ? start.secsTo(now) : 0;
        const qint64 minutes = seconds / 60;
        // QTime covers a single day, so the seconds are clamped at 0 and wrapped at 86400. For
        // example, 3725 seconds show as 01:02:05, while the 62 whole minutes pick the yellow step.
        const QTime shown = QTime(0, 0).addSecs(int(qMax<qint64>(seconds, 0) % 86400));
        m_grid->SetItemText(row, WaitColumn(), shown.toString(QStringLiteral("HH:mm:ss")));
        const QColor colour = WaitingColour(minutes);
        if (colour.isValid())
            SetRowBackground(row, colour);
        else
            m_grid->DeleteRow(row);
    }
    m_grid->Refresh();
}
