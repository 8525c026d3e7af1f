/*
 * Fills the report in two passes over one recordset. Run first adds a row for each examination and
 * notes its row number under a key of patient and day. FillVisitKinds then loads the registrations
 * of those patients into the same recordset and uses the key to write the visit kind into the rows
 * already there. The second pass may therefore start only after the first has read its result to
 * the end.
 */
#include "cdlg_statistic_fexam.h"

#include "listdate.h"
#include "patientbus.h"
#include "patienthelpers.h"
#include "statisticsdata.h"

#include "asktext.h"
#include "checkright.h"
#include "gridctrl.h"
#include "recordsetlease.h"
#include "workername.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHash>

namespace {

// Position in kFirstExamColumns and in the texts of Run, so inserting a column before it means
// changing this number too.
constexpr int kExamVisitKindColumn = 10;

const StatisticColumn kFirstExamColumns[] = {
    {"No.", 60},       {"门店", 80},   {"首诊医生", 80}, {"首诊助理", 80}, {"首诊检查时间", 130}, {"患者id", 80},
    {"患者姓名", 80},  {"手机", 100},  {"电话", 100},    {"病历号", 100},  {"初复诊", 50},        {"是否新病人", 70},
};

QString FirstExamKey(const QString &patient, const QString &time)
{
    // The first ten characters of a yyyy-MM-dd text are the day, so an examination and a
    // registration at different hours of one day give the same key.
    return patient + time.left(10);
}

} // namespace

CDlg_Statistic_FExam::CDlg_Statistic_FExam()
    : CStatisticFrame(QStringLiteral("首诊检查统计"), QStringLiteral("检查日期"), QString(), nullptr)
{
    // The window deletes itself on closing, so it must be created with new and not used
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    SetColumns(kFirstExamColumns);
    ShowOwnOrAllDoctorsToday();
}

void CDlg_Statistic_FExam::Run()
{
    QString doctor;
    // Leaving here, before the rows are deleted, keeps the previous result on screen.
    if (!ChosenDoctor(&doctor))
        return;
    const QString doctorCondition = StatisticsData::AndWorker("a.doctor", doctor);
    const QString branch = StatisticsData::BranchCondition(QStringLiteral("a.section"), Branches());
    grid()->DeleteNonFixedRows();
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs) {
        grid()->Refresh();
        return;
    }
    // A list for each key, because a patient can have more than one examination on a day and each
    // of those rows needs the kind.
    QHash<QString, QList<int>> rows;
    QStringList patients;
    if (StatisticsData::FirstExams(rs, fromDate()->date(), toDate()->date(), doctorCondition, branch) > 0) {
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const QString patient = Field(rs, "patient");
            const QString date = Field(rs, "date");
            const int row = AddRow();
            grid()->SetCellName(row, 1, patient);
            // The order is that of kFirstExamColumns. The empty text at index 10 is the visit
            // kind, which is not known until FillVisitKinds runs.
            const QStringList texts = {
                QString::number(row),
                AskText<PM_ORG_GET_NAME>(PatientBus(), Field(rs, "section")),
                GetWorkerName(PatientBus(), Field(rs, "doctor")),
                GetWorkerName(PatientBus(), Field(rs, "nurse")),
                date,
                patient,
                Field(rs, "name"),
                PhoneText(Field(rs, "mobile")),
                PhoneText(Field(rs, "phone")),
                Field(rs, "str1"),
                QString(),
                date.left(10) == ListDate(Field(rs, "start_patient")).left(10) ? QStringLiteral("是")
                                                                                  : QStringLiteral("否"),
            };
            for (int col = 0; col < texts.size(); ++col)
                grid()->SetItemText(row, col, texts[col]);
            rows[FirstExamKey(patient, date)] << row;
            patients << patient;
        }
    }
    // Without patients there is nothing to look up, so the second query is skipped.
    if (!patients.isEmpty())
        FillVisitKinds(rs, rows, patients);
    grid()->Refresh();
}

void CDlg_Statistic_FExam::FillVisitKinds(IDbRecordset *rs, const QHash<QString, QList<int>> &rows,
                                          const QStringList &patients)
{
    if (StatisticsData::DayRegistrations(rs, fromDate()->date(), toDate()->date(), patients) <= 0)
        return;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const QString kind = Field(rs, "bOrigin") == QLatin1String("1") ? QStringLiteral("初") : QStringLiteral("复");
        // A registration without an examination that day gets an empty list and changes nothing.
        // With several registrations on one day, the last one read decides the kind.
        for (int row : rows.value(FirstExamKey(Field(rs, "patient"), Field(rs, "start_patient"))))
            grid()->SetItemText(row, kExamVisitKindColumn, kind);
    }
}
