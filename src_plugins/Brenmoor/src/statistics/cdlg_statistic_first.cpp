/*
 * Works by assumption and correction: Run enters each visit as lost, ClearPaid then removes the
 * mark where a payment by the same patient on the same day is found, and AddTotals counts what
 * remains. The order of these three steps matters, since the totals are read back from the grid
 * texts. Visits and payments are read one after the other through the same recordset and meet on a
 * key of patient and day.
 */
#include "cdlg_statistic_first.h"

#include "patientbus.h"
#include "statisticsdata.h"

#include "asktext.h"
#include "checkright.h"
#include "gridctrl.h"
#include "recordsetlease.h"
#include "workername.h"
#include "listpatients.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHash>

namespace {

// These two positions must match kFirstVisitColumns and the texts in Run; ClearPaid and AddTotals
// find their cells by them.
constexpr int kFirstChosenColumn = 10;
constexpr int kFirstLostColumn = 11;

const StatisticColumn kFirstVisitColumns[] = {
    {"No.", 60},       {"医生", 80},      {"病历号", 100}, {"患者id", 100}, {"患者", 80},
    {"手机", 100},     {"电话", 100},     {"初复诊", 50},  {"挂号时间", 130}, {"就诊目的", 100},
    {"点诊", 50},      {"是否流失", 80},  {"门店", 80},
};

QString FirstVisitKey(const QString &patient, const QString &time)
{
    // The text is cut to its day, so a registration in the morning and a payment in the afternoon
    // share a key, while a payment on the next day does not.
    return patient + time.left(10);
}

} // namespace

CDlg_Statistic_First::CDlg_Statistic_First()
    : CStatisticFrame(QStringLiteral("初诊点诊、流失分析"), QStringLiteral("挂号日期"),
                      QStringLiteral("注：如果医生与希望医生相同，则视为点诊的情况。流失：无任何医生划价收费即为流失。"),
                      nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    SetColumns(kFirstVisitColumns);
    // Width 0 hides the patient id column where the parameter has another value. The column still
    // exists and is filled, so the later column numbers hold in both cases.
    grid()->SetColumnWidth(3, GetParameter("SPECIAL_USER") == QLatin1String("Brisko") ? 100 : 0);
    ShowOwnOrAllDoctorsToday();
}

void CDlg_Statistic_First::Run()
{
    QString doctor;
    // The grid is still untouched here, so the earlier result remains when no doctor choice is
    // available.
    if (!ChosenDoctor(&doctor))
        return;
    const QString doctorCondition = StatisticsData::AndWorker("doctor", doctor);
    const QDate from = fromDate()->date();
    const QDate to = toDate()->date();
    const QString branch = StatisticsData::BranchCondition(QStringLiteral("section"), Branches());
    grid()->DeleteNonFixedRows();
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs) {
        grid()->Refresh();
        return;
    }
    QHash<QString, int> rows;
    QStringList patients;
    if (StatisticsData::FirstVisits(rs, doctorCondition, from, to, branch) > 0) {
        // The patients of the whole result are gathered before the loop, which then asks only this
        // list for number, name and phones. The loop does not rewind, so it relies on the
        // recordset standing on its first record after this call.
        const CListPatients listed = CListPatients::OfColumn(PatientBus(), rs, "patient");
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const QString patient = Field(rs, "patient");
            const QString visitDoctor = Field(rs, "doctor");
            const int row = AddRow();
            grid()->SetCellName(row, 1, patient);
            // The order is that of kFirstVisitColumns. The chosen mark needs a doctor to be set,
            // because an empty doctor and an empty wish would otherwise compare as equal and count
            // as chosen. The lost mark is entered for every visit at first.
            const QStringList texts = {
                QString::number(row),
                GetWorkerName(PatientBus(), visitDoctor),
                listed.Number(patient),
                patient,
                listed.Name(patient),
                PhoneText(listed.Mobile(patient)),
                PhoneText(listed.Phone(patient)),
                Field(rs, "bOrigin").toInt() == 1 ? QStringLiteral("初") : QStringLiteral("复"),
                Field(rs, "start_patient"),
                Field(rs, "aim"),
                !visitDoctor.isEmpty() && Field(rs, "favorit") == visitDoctor ? QStringLiteral("√") : QString(),
                QStringLiteral("流失"),
                AskText<PM_ORG_GET_NAME>(PatientBus(), Field(rs, "section")),
            };
            for (int col = 0; col < texts.size(); ++col)
                grid()->SetItemText(row, col, texts[col]);
            patients << patient;
            // A later registration of the day takes the key over.
            rows.insert(FirstVisitKey(patient, Field(rs, "start_patient")), row);
        }
    }
    // With no visits the payment query is skipped, but the totals row is still added and shows 0
    // and 0.
    if (!patients.isEmpty())
        ClearPaid(rs, rows, patients);
    // Called after ClearPaid, since earlier it would count paid visits as lost.
    AddTotals();
    grid()->Refresh();
}

void CDlg_Statistic_First::ClearPaid(IDbRecordset *rs, const QHash<QString, int> &rows, const QStringList &patients)
{
    // Without any payments all the lost marks stand.
    if (StatisticsData::Payments(rs, fromDate()->date(), toDate()->date(), patients) <= 0)
        return;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        // The payment names the patient in "client". No doctor is part of the key, so a payment
        // clears the mark even if it belongs to a doctor other than the one visited.
        const auto at = rows.constFind(FirstVisitKey(Field(rs, "client"), Field(rs, "oper_time")));
        if (at != rows.constEnd())
            grid()->SetItemText(*at, kFirstLostColumn, QString());
    }
}

// Counts of "点诊" and "流失".
void CDlg_Statistic_First::AddTotals()
{
    int chosen = 0;
    int lost = 0;
    // Starts below the header row and ends before the totals row exists, so neither is counted. A
    // cell counts as 1 when it holds any text: with marks in two of five visits the total is 2.
    for (int row = 1; row < grid()->GetRowCount(); ++row) {
        chosen += grid()->GetItemText(row, kFirstChosenColumn).isEmpty() ? 0 : 1;
        lost += grid()->GetItemText(row, kFirstLostColumn).isEmpty() ? 0 : 1;
    }
    const int total = AddRow(QStringLiteral("合计"));
    grid()->SetItemText(total, kFirstChosenColumn, QString::number(chosen));
    grid()->SetItemText(total, kFirstLostColumn, QString::number(lost));
}
