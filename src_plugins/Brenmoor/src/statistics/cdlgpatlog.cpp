/*
 * Lists the registrations of the days, one row per record, for one or all receiving doctors and
 * branches. Whether referrals are marked is taken from the parameters when the window is built;
 * the columns and the texts of a row both follow that flag and have to stay in step. A user bound
 * to his own registrations finds only himself in the doctor box.
 */
#include "cdlgpatlog.h"

#include "patientbus.h"
#include "patientglobals.h"
#include "patienthelpers.h"
#include "statisticsdata.h"

#include "asktext.h"
#include "checkright.h"
#include "gridctrl.h"
#include "messagebox.h"
#include "recordsetlease.h"
#include "workername.h"
#include "listpatients.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

#include <vector>

namespace {

// A single bit of the state, tested with &, so a state of 9 is marked as referred just as 8 is.
constexpr int kRegistrationStateReferred = 8;

std::vector<StatisticColumn> RegistrationLogColumns(bool transLog)
{
    std::vector<StatisticColumn> columns = {{"No", 27}, {"患者", 60}, {"病历号", 70}, {"￥", 23}, {"N", 25}};
    // With this column there are thirteen, otherwise twelve, and all that follow move by one.
    // AddRegistration has to add its text at the same place under the same flag.
    if (transLog)
        columns.push_back({"转", 25});
    columns.insert(columns.end(), {{"接诊医生", 60}, {"希望医生", 60}, {"就诊目的", 60}, {"挂号时间", 130},
                                   {"等候时长", 60}, {"完成时间", 130}, {"门店", 100}});
    return columns;
}

} // namespace

CDlgPatlog::CDlgPatlog()
    : CStatisticFrame(QStringLiteral("挂号记录查询"), QStringLiteral("日期从"), QString(), "打 印",
                      QStringLiteral("接诊医生"), QStringLiteral("查 询"))
    , m_transLog(PatientParameters.transLog)
{
    const QDate today = QDate::currentDate();
    fromDate()->setDate(today);
    toDate()->setDate(today);
    SetColumns(RegistrationLogColumns(m_transLog));
    if (CheckRight(PatientBus(), kRightOwnRegistrations, false)) {
        // His own name, to be picked before the first search.
        OwnDoctorOnly();
        // At index -1 SelectedDoctor fails, so Run ends without a query until he has picked the
        // name.
        doctorBox()->setCurrentIndex(-1);
        pickButton()->hide();
    } else {
        WORKER_LIST workers;
        BusSend<PM_STAFF_LIST_ACTIVE>(PatientBus(), WORKER_SORT_DOCTOR, &workers);
        FillDoctorBox(std::move(workers));
    }
    FillBranchBox();
}

void CDlgPatlog::Run()
{
    QDate from;
    QDate to;
    QString doctor;
    if (!QueryRange(&from, &to, &doctor))
        return;
    const QString branch = StatisticsData::BranchCondition(QStringLiteral("section"), Branches());
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return;
    grid()->DeleteNonFixedRows();
    // The grid is cleared already, so a search without a result shows an empty list.
    if (StatisticsData::RegistrationLog(rs, from, to, StatisticsData::AndWorker("doctor", doctor), branch) > 0) {
        const CListPatients patients = CListPatients::OfColumn(PatientBus(), rs, "patient");
        for (; !rs->IsEOF(); rs->MoveNext())
            AddRegistration(rs, patients);
    }
    grid()->Refresh();
}

void CDlgPatlog::AddRegistration(IDbRecordset *rs, const CListPatients &patients)
{
    const QString patient = Field(rs, "patient");
    const int state = Field(rs, "state").toInt();
    const int row = AddRow();
    // Column 1 is where the frame looks for the patient's id when the row is selected.
    grid()->SetCellName(row, 1, patient);
    QStringList texts = {
        QString::number(row),
        patients.Name(patient),
        patients.Number(patient),
        GetPatlogStateMark(state),
        Field(rs, "bOrigin").toInt() == 1 ? QStringLiteral("初") : QStringLiteral("复"),
    };
    // The empty text is needed for a registration that was not referred, or the doctors and times
    // would slip one column to the left.
    if (m_transLog)
        texts << ((state & kRegistrationStateReferred) ? QStringLiteral("转") : QString());
    // The waiting time is rounded to whole minutes for display: 12.6 becomes "13分".
    texts << GetWorkerName(PatientBus(), Field(rs, "doctor")) << GetWorkerName(PatientBus(), Field(rs, "favorit"))
          << Field(rs, "aim") << Field(rs, "start_patient")
          << QStringLiteral("%1分").arg(Field(rs, "time_wait").toDouble(), 0, 'f', 0) << Field(rs, "end_doctor")
          << AskText<PM_ORG_GET_NAME>(PatientBus(), Field(rs, "section"));
    for (int col = 0; col < texts.size(); ++col)
        grid()->SetItemText(row, col, texts[col]);
}
