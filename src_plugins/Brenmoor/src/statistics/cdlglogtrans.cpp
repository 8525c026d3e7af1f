/*
 * Lists the referrals of the chosen days, one row for each record whose receiving doctor is set
 * and differs from the one who handed the patient over. Run filters by the handing-over doctor,
 * drops the other records and closes with their count. PatientOfRow keeps that last row from
 * selecting a patient.
 */
#include "cdlglogtrans.h"

#include "patientbus.h"
#include "statisticsdata.h"

#include "asktext.h"
#include "checkright.h"
#include "gridctrl.h"
#include "messagebox.h"
#include "recordsetlease.h"
#include "workername.h"
#include "listpatients.h"

#include <QDateEdit>
#include <QPushButton>

namespace {

const StatisticColumn kReferralColumns[] = {{"病历号", 80},   {"患者", 60},      {"转出医生", 60},
                                            {"转出时间", 140}, {"转入医生", 60}, {"转入时间", 140}};

} // namespace

CDlgLogTrans::CDlgLogTrans()
    : CStatisticFrame(QStringLiteral("转诊记录"), QStringLiteral("日期从"), QString(), "打 印",
                      QStringLiteral("转出医生"), QStringLiteral("查 询"))
{
    const QDate today = QDate::currentDate();
    fromDate()->setDate(today);
    toDate()->setDate(today);
    HideBranchBox();
    pickButton()->hide();
    SetColumns(kReferralColumns);
    WORKER_LIST workers;
    BusSend<PM_STAFF_LIST_ACTIVE>(PatientBus(), WORKER_SORT_DOCTOR, &workers);
    FillDoctorBox(std::move(workers));
}

void CDlgLogTrans::Run()
{
    QDate from;
    QDate to;
    QString doctor;
    if (!QueryRange(&from, &to, &doctor))
        return;
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return;
    grid()->DeleteNonFixedRows();
    // The doctor box means the one who hands over; its id is empty when all are chosen. With no
    // record found the grid stays empty, without a totals row.
    if (StatisticsData::Referrals(rs, from, to, StatisticsData::AndWorker("out_doctor", doctor)) <= 0) {
        grid()->Refresh();
        return;
    }
    const CListPatients patients = CListPatients::OfColumn(PatientBus(), rs, "patient");
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const QString receiver = Field(rs, "doctor");
        const QString giver = Field(rs, "out_doctor");
        // Skipped records get no row and so do not enter the count below.
        if (receiver.isEmpty() || receiver == giver)
            continue;
        const QString patient = Field(rs, "patient");
        const int row = AddRow();
        // The frame's PatientOfRow reads the id from the name of column 1, so it must be set here
        // for a selected row to select its patient.
        grid()->SetCellName(row, 1, patient);
        const QStringList texts = {patients.Number(patient), patients.Name(patient),
                                   GetWorkerName(PatientBus(), giver),                Field(rs, "out_time"),
                                   GetWorkerName(PatientBus(), receiver),             Field(rs, "start_doctor")};
        for (int col = 0; col < texts.size(); ++col)
            grid()->SetItemText(row, col, texts[col]);
    }
    const int total = AddRow(QStringLiteral("合计"));
    // The header is row 0, so after three referrals the totals row is row 4 and shows 3.
    grid()->SetItemText(total, 1, QString::number(total - 1));
    grid()->Refresh();
}

// The totals row stands for nobody.
QString CDlgLogTrans::PatientOfRow(int row) const
{
    return row < grid()->GetRowCount() - 1 ? CStatisticFrame::PatientOfRow(row) : QString();
}
