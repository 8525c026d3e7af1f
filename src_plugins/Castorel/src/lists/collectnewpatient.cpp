#include "collectnewpatient.h"

#include "gridctrl.h"
#include "gridrowlook.h"
#include "newpatientqueries.h"
#include "recordsetlease.h"

#include <algorithm>
#include <memory>

struct NewPatientRow {
    QString id, howKnow, startPatient, name, sex, firstDoctor, visits;
    double amount;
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
    const int found = rs.Query(NewPatientQueries::NewPatients(BuildDateCondition(QStringLiteral("p.start_patient"), 1),
                                                              BuildDoctorCondition(QStringLiteral("p.first_doctor"))));
    if (found < 0) {
        Grid()->Refresh();
        return;
    }
    QList<NewPatientRow> patients;
    patients.reserve(found);
    for (int i = 0; i < found && !rs->IsEOF(); ++i, rs->MoveNext())
        patients.append({rs.Field("id"), rs.Field("howKnow"), rs.Field("start_patient"), rs.Field("name"),
                         rs.Field("sex"), rs.Field("first_doctor"), rs.Field("visits"), rs.Field("amount").toDouble()});
    rs = CRecordsetLease();
    std::stable_sort(patients.begin(), patients.end(), &ListedBefore);
    WriteRows(patients);
    Grid()->Refresh();
}

// A year of a chain lists tens of thousands of patients: the rows are made at
// once and kept packed, a cell object made only for the cells touched.
void CCollectNewPatient::WriteRows(const QList<NewPatientRow> &patients)
{
    int subtotals = 0;
    for (int i = 0; i < patients.size(); ++i)
        subtotals += i == 0 || patients[i].howKnow != patients[i - 1].howKnow;
    CGridCtrl *grid = Grid();
    const int first = grid->GetRowCount();
    grid->SetRowCount(first + int(patients.size()) + std::max(subtotals, 1) + 1);
    auto look = std::make_shared<CGridRowLook>();
    look->Cell(kNewPatientAmount).SetFormat(kAmountCellFormat);
    QStringList names(kNewPatientAmount + 1);
    int row = first;
    double subtotal = 0;
    double total = 0;
    for (int i = 0; i < patients.size(); ++i) {
        const NewPatientRow &patient = patients[i];
        // Sources come in descending order, so an empty one is the last group.
        if (i > 0 && patient.howKnow != patients[i - 1].howKnow) {
            WriteSummaryRow(row++, kSubtotalRowName, QString::asprintf("消费小计：￥%.2f", subtotal));
            subtotal = 0;
        }
        subtotal += patient.amount;
        total += patient.amount;
        names[0] = patient.id;
        grid->SetPackedRow(row++,
                           {patient.howKnow, patient.startPatient, patient.name, PatientNumber(patient.id), patient.sex,
                            PatientMobile(patient.id), WorkerName(patient.firstDoctor), patient.visits, QString::asprintf("￥%.2f", patient.amount)},
                           names, look);
    }
    WriteSummaryRow(row++, kSubtotalRowName, QString::asprintf("消费小计：￥%.2f", subtotal));
    WriteSummaryRow(row, QString(), QString::asprintf("消费合计：￥%.2f", total));
}

void CCollectNewPatient::WriteSummaryRow(int row, const QString &name, const QString &text)
{
    CGridCtrl *grid = Grid();
    grid->SetCellName(row, 0, name);
    grid->SetCellCombine(row, 0, 0, kNewPatientAmount);
    grid->SetItemFormat(row, 0, kAmountCellFormat);
    grid->SetItemText(row, 0, text);
}
