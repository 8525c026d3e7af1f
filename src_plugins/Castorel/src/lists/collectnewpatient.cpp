#include "collectnewpatient.h"

#include "gridctrl.h"
#include "listpages.h"
#include "gridrowlook.h"
#include "newpatientqueries.h"

#include <algorithm>
#include <memory>

namespace {

struct NewPatientRow {
    QString id, howKnow, startPatient, name, number, sex, mobile, firstDoctor, visits;
    double amount;
};

const QList<const char *> kNewPatientColumns{"id",     "howKnow",      "start_patient", "name",   "number",
                                             "sex",    "mobile",       "first_doctor",  "visits", "amount"};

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

QString SubtotalText(double amount)
{
    return QString::asprintf("消费小计：￥%.2f", amount);
}

// The rows in the order shown: a source's patients, its subtotal, and after
// the last (or none) the total; the empty source comes last.
QList<QStringList> ListedRows(const QList<NewPatientRow> &patients)
{
    QList<QStringList> rows;
    rows.reserve(patients.size() * 2 + 2);
    double subtotal = 0;
    double total = 0;
    for (qsizetype i = 0; i < patients.size(); ++i) {
        const NewPatientRow &patient = patients[i];
        if (i > 0 && patient.howKnow != patients[i - 1].howKnow) {
            rows.append({QStringLiteral("s"), SubtotalText(subtotal)});
            subtotal = 0;
        }
        subtotal += patient.amount;
        total += patient.amount;
        rows.append({QStringLiteral("p"), patient.howKnow, patient.startPatient, patient.name, patient.number, patient.sex,
                     patient.mobile, patient.firstDoctor, patient.visits, QString::asprintf("￥%.2f", patient.amount),
                     patient.id});
    }
    rows.append({QStringLiteral("s"), SubtotalText(subtotal)});
    rows.append({QStringLiteral("t"), QString::asprintf("消费合计：￥%.2f", total)});
    return rows;
}

} // namespace

CCollectNewPatient::CCollectNewPatient(QWidget *parent)
    : CListReport(parent)
{
    ReadWhole();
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
    StartList();
}

// Read, sorted and subtotalled on the worker; a row is a patient's ("p" and
// its cells), a subtotal ("s") or the total ("t") with its text.
CListReport::Fill::Reader CCollectNewPatient::ReadList(bool, const QStringList *, int) const
{
    const QString sql = NewPatientQueries::NewPatients(BuildDateCondition(QStringLiteral("p.start_patient"), 1),
                                                       BuildDoctorCondition(QStringLiteral("p.first_doctor")));
    const PFN_BUS_SEND busSend = ModuleBus();
    return [busSend, sql] {
        ListPages::Page read = ListPages::ReadRows(busSend, sql, kNewPatientColumns);
        if (!read.lent)
            return read;
        QList<NewPatientRow> patients;
        patients.reserve(read.rows.size());
        for (const QStringList &row : std::as_const(read.rows))
            patients.append({row[0], row[1], row[2], row[3], row[4], row[5], row[6], row[7], row[8], row[9].toDouble()});
        std::stable_sort(patients.begin(), patients.end(), &ListedBefore);
        read.rows = ListedRows(patients);
        return read;
    };
}

void CCollectNewPatient::WriteListRow(const QStringList &row, int gridRow)
{
    if (row[0] != QLatin1String("p")) {
        WriteSummaryRow(gridRow, row[0] == QLatin1String("s") ? kSubtotalRowName : QString(), row[1]);
        return;
    }
    static const auto look = [] {
        auto made = std::make_shared<CGridRowLook>();
        made->Cell(kNewPatientAmount).SetFormat(kAmountCellFormat);
        return std::shared_ptr<const CGridRowLook>(made);
    }();
    QStringList names(kNewPatientAmount + 1);
    names[0] = row[10];
    QStringList cells = row.mid(1, kNewPatientAmount + 1);
    cells[6] = WorkerName(cells[6]);
    Grid()->SetPackedRow(gridRow, cells, names, look);
}

void CCollectNewPatient::WriteSummaryRow(int row, const QString &name, const QString &text)
{
    CGridCtrl *grid = Grid();
    grid->SetCellName(row, 0, name);
    grid->SetCellCombine(row, 0, 0, kNewPatientAmount);
    grid->SetItemFormat(row, 0, kAmountCellFormat);
    grid->SetItemText(row, 0, text);
}
