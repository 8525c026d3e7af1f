#include "collectnewpatient.h"

#include "gridctrl.h"
#include "newpatientqueries.h"
#include "recordsetlease.h"
#include "workername.h"

#include <algorithm>

struct NewPatientRow {
    QString id, howKnow, startPatient, name, sex, firstDoctor;
};

namespace {

// By source descending (the empty source last), then by day and id. Sorted
// here: the server sorts a year of a chain's new patients by re-reading
// every row from the table.
bool ListedBefore(const NewPatientRow &a, const NewPatientRow &b)
{
    if (const int source = a.howKnow.compare(b.howKnow, Qt::CaseInsensitive); source != 0)
        return source > 0;
    if (a.startPatient != b.startPatient)
        return a.startPatient < b.startPatient;
    return a.id < b.id;
}

enum NewPatientColumn { kNewPatientVisits = 7, kNewPatientAmount = 8 };
const QString kSubtotalRowName = QStringLiteral("sum_row");

} // namespace

CCollectNewPatient::CCollectNewPatient(QWidget *parent)
    : CListReport(parent)
{
}

void CCollectNewPatient::OnInitialUpdate()
{
    CBaseView::OnInitialUpdate();
    SetListColumns({{"来源", 80},
                    {"建档日期", 90},
                    {"患者姓名", 70},
                    {"病历号", 90},
                    {"性别", 50},
                    {"手机号", 90},
                    {"就诊医生", 70},
                    {"就诊次数", 70},
                    {"消费金额", 80}});
    Fill();
}

void CCollectNewPatient::Fill()
{
    CRecordsetLease rs(ModuleBus());
    if (!rs)
        return;
    Grid()->DeleteNonFixedRows();
    const int found = rs.Query(NewPatientQueries::NewPatients(BuildDateCondition(QStringLiteral("start_patient"), 1),
                                                              BuildDoctorCondition(QStringLiteral("first_doctor"))));
    if (found < 0) {
        Grid()->Refresh();
        return;
    }
    QList<NewPatientRow> patients;
    patients.reserve(found);
    for (int i = 0; i < found && !rs->IsEOF(); ++i, rs->MoveNext())
        patients.append({rs.Field("id"), rs.Field("howKnow"), rs.Field("start_patient"), rs.Field("name"),
                         rs.Field("sex"), rs.Field("first_doctor")});
    std::stable_sort(patients.begin(), patients.end(), &ListedBefore);
    QString source;
    for (const NewPatientRow &patient : patients) {
        // Sources come in descending order, so an empty one is the last group.
        if (patient.howKnow != source) {
            if (!source.isEmpty())
                AddSummaryRow(kSubtotalRowName);
            source = patient.howKnow;
        }
        AddPatientRow(patient);
    }
    AddSummaryRow(kSubtotalRowName);
    AddHistory(rs);
    rs = CRecordsetLease();
    WriteSums();
    Grid()->Refresh();
}

void CCollectNewPatient::AddPatientRow(const NewPatientRow &patient)
{
    const QString &id = patient.id;
    const int row = AppendRow({patient.howKnow, patient.startPatient, patient.name, PatientNumber(id), patient.sex,
                               PatientMobile(id), GetWorkerName(ModuleBus(), patient.firstDoctor)});
    Grid()->SetCellName(row, 0, id);
    m_rowOfPatient.insert(id, row);
}

int CCollectNewPatient::AddSummaryRow(const QString &name)
{
    CGridCtrl *grid = Grid();
    const int row = grid->InsertRow(QString());
    grid->SetCellName(row, 0, name);
    grid->SetCellCombine(row, 0, 0, kNewPatientAmount);
    grid->SetItemFormat(row, 0, kAmountCellFormat);
    return row;
}

void CCollectNewPatient::AddHistory(CRecordsetLease &rs)
{
    const QString dates = BuildDateCondition(QStringLiteral("p.start_patient"), 1);
    const QString doctors = BuildDoctorCondition(QStringLiteral("p.first_doctor"));
    int found = rs.Query(NewPatientQueries::VisitCounts(dates, doctors));
    for (int i = 0; i < found && !rs->IsEOF(); ++i, rs->MoveNext())
        if (const int row = m_rowOfPatient.value(rs.Field("patient"), -1); row >= 0)
            Grid()->SetItemText(row, kNewPatientVisits, rs.Field("sum"));
    found = rs.Query(NewPatientQueries::Receivables(dates, doctors));
    for (int i = 0; i < found && !rs->IsEOF(); ++i, rs->MoveNext())
        if (const int row = m_rowOfPatient.value(rs.Field("Client"), -1); row >= 0)
            m_amountOfRow[row] = rs.Field("sum").toDouble();
}

void CCollectNewPatient::WriteSums()
{
    CGridCtrl *grid = Grid();
    double subtotal = 0;
    double total = 0;
    for (int row = FirstDataRow(); row < grid->GetRowCount(); ++row) {
        if (grid->GetCellName(row, 0) == kSubtotalRowName) {
            grid->SetItemText(row, 0, QString::asprintf("消费小计：￥%.2f", subtotal));
            subtotal = 0;
            continue;
        }
        const double amount = m_amountOfRow.value(row, 0.0);
        subtotal += amount;
        total += amount;
        if (grid->GetItemText(row, kNewPatientVisits).isEmpty())
            grid->SetItemText(row, kNewPatientVisits, QStringLiteral("0"));
        grid->SetItemText(row, kNewPatientAmount, QString::asprintf("￥%.2f", amount));
        grid->SetItemFormat(row, kNewPatientAmount, kAmountCellFormat);
    }
    const int totalRow = AddSummaryRow(QString());
    grid->SetItemText(totalRow, 0, QString::asprintf("消费合计：￥%.2f", total));
}
