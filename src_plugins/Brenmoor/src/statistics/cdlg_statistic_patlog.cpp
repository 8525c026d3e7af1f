/*
 * Builds the table of the doctors' work in passes over one grid and one recordset. Run keeps the
 * days, AddRegistrations writes the rows and the branch subtotals, then FillCharges and
 * FillTreatments find those rows again by a key of doctor, patient, day and, at the head office,
 * branch. FillSums appends the totals row and FillCounts relies on it being the last, so the order
 * of the passes is fixed. The ids behind the key travel as cell names, hidden from the user.
 */
#include "cdlg_statistic_patlog.h"

#include "listdate.h"
#include "patientbus.h"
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
#include <QHash>

namespace {

// Item data of the branch cell in a subtotal row, the one thing that tells it from a registration;
// every pass over the rows has to test it through IsSubtotal.
constexpr intptr_t kDoctorWorkSubtotalMark = 1;
const QColor kDoctorWorkSubtotalColour(254, 250, 201);
const QColor kDoctorWorkTotalColour(200, 200, 255);

// The patient's id is the doctor cell's name; its column shows only for the
// customer whose workflow names patients by it.
enum DoctorWorkColumn {
    // These numbers are positions in kDoctorWorkColumns, so a column moved or inserted there has
    // to be renumbered here. The positions without a name, such as 4 to 6, are filled in order by
    // AddRegistration.
    kDoctorWorkBranch = 0,
    kDoctorWorkDoctor = 1,
    kDoctorWorkNumber = 2,
    kDoctorWorkPatientId = 3,
    kDoctorWorkRegistered = 7,
    kDoctorWorkTimeCure = 10,
    kDoctorWorkFeeNeed = 11,
    kDoctorWorkFeeFact = 12,
    kDoctorWorkRecords = 13,
    kDoctorWorkTakeOff = 14,
    kDoctorWorkFavorit = 15,
    kDoctorWorkChosen = 16,
};

const StatisticColumn kDoctorWorkColumns[] = {
    {"门店", 100},     {"医生", 80},      {"病历号", 80},     {"患者id", 100},   {"患者", 80},
    {"就诊目的", 100}, {"初复诊", 60},
    {"挂号时间", 130}, {"接诊时间", 130}, {"完成时间", 130}, {"治疗耗时", 70}, {"应收金额", 80},  {"实收金额", 80},
    {"病历数", 60},    {"优惠", 70},       {"希望医生", 80},  {"点诊", 50},
};

// Summed columns with their decimals.
struct DoctorWorkSum {
    int column;
    int decimals;
};
// FillSums reads the cell texts back, so the decimals here match those the cells are written with:
// one for the time, two for money.
constexpr DoctorWorkSum kDoctorWorkSums[] = {
    {kDoctorWorkTimeCure, 1}, {kDoctorWorkFeeNeed, 2}, {kDoctorWorkFeeFact, 2}, {kDoctorWorkRecords, 0}, {kDoctorWorkTakeOff, 2}};

QString DoctorWorkAmount(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

CDlg_Statistic_Patlog::CDlg_Statistic_Patlog()
    : CStatisticFrame(QStringLiteral("医生工作情况统计"), QStringLiteral("挂号日期从"),
                      QStringLiteral("注：如果医生与希望医生相同，则视为点诊的情况。"), "打印")
{
    // An unreadable clock falls back to 1 January 2000, so that the date boxes still get a valid
    // day.
    QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.isValid() ? now.date() : QDate(2000, 1, 1);
    fromDate()->setDate(QDate(today.year(), today.month(), 1));
    toDate()->setDate(today);
    SetColumns(kDoctorWorkColumns);
    // Width 0 hides a column while its texts and cell names stay usable; Run leaves such columns
    // out when it fits the widths.
    grid()->SetColumnWidth(kDoctorWorkBranch, HeadOffice() ? 100 : 0);
    m_showsPatientIds = GetParameter("SPECIAL_USER") == QLatin1String("Brisko");
    grid()->SetColumnWidth(kDoctorWorkPatientId, m_showsPatientIds ? 100 : 0);
    // The branch box has to be filled first, because OnBranchChanged reads the chosen and the
    // listed branches from it.
    FillBranchBox();
    OnBranchChanged();
    // activated comes only from the user's own choice and not from setCurrentIndex, hence the
    // direct call above for the first list of doctors.
    connect(branchBox(), &QComboBox::activated, this, [this] { OnBranchChanged(); });
}

// The doctors of the chosen branch, of the listed ones, or all active.
void CDlg_Statistic_Patlog::OnBranchChanged()
{
    WORKER_LIST workers;
    const StatisticsData::BranchChoice branches = Branches();
    if (HeadOffice() && (branches.chosen || branches.scoped)) {
        const QStringList ids = branches.chosen ? QStringList{branches.branchId} : branches.listed;
        for (const QString &id : ids) {
            // The query holds a bare pointer into this buffer, so the buffer must be a named
            // variable that lives until the call is over.
            const QByteArray utf8 = id.toUtf8();
            const STAFF_DOMAIN_QUERY query{utf8.constData(), WORKER_SORT_DOCTOR};
            BusSend<PM_STAFF_LIST_BY_DOMAIN>(PatientBus(), &query, &workers);
        }
    } else {
        BusSend<PM_STAFF_LIST_ACTIVE>(PatientBus(), WORKER_SORT_DOCTOR, &workers);
    }
    // The frame takes the list over and keeps it, because the items of the doctor box point into
    // it.
    FillDoctorBox(std::move(workers));
}

void CDlg_Statistic_Patlog::Run()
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
    // The passes below take the days from here and not from the date boxes, since QueryRange may
    // have put the host's today in place of what the boxes show.
    m_runFrom = from;
    m_runTo = to;
    AddRegistrations(rs);
    // Each pass refills the same recordset, so the one before must be through with its records.
    // Both fills also need the registration rows in place, or there is no key to find.
    FillCharges(rs);
    FillTreatments(rs);
    FillSums();
    FillCounts();
    for (int col = 0; col < grid()->GetColumnCount(); ++col) {
        if (grid()->GetColumnWidth(col) > 0)
            grid()->AutoSizeColumn(col);
    }
    grid()->Refresh();
}

// A subtotal is written at each change of section, so the records have to arrive grouped by it.
// Sections A, A, B give two rows, a subtotal of 2, one row and a subtotal of 1.
void CDlg_Statistic_Patlog::AddRegistrations(IDbRecordset *rs)
{
    QString doctor;
    SelectedDoctor(&doctor);
    const QString scope = AskText<PM_STAFF_GET_SCOPE_CONDITION>(PatientBus(), QStringLiteral("doctor"));
    const QString branch = StatisticsData::BranchCondition(QStringLiteral("section"), Branches());
    grid()->DeleteNonFixedRows();
    // With nothing found the grid is already empty; the later passes then match no row, and
    // FillSums still adds a totals row of zeros.
    if (StatisticsData::Registrations(rs, StatisticsData::WorkerCondition("doctor", doctor), m_runFrom, m_runTo,
                                      scope, branch) <= 0)
        return;
    const CListPatients patients = CListPatients::OfColumn(PatientBus(), rs, "patient");
    // Starting from the first record's section keeps the loop from opening with a subtotal over no
    // rows.
    QString current = Field(rs, "section");
    int count = 0;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const QString section = Field(rs, "section");
        if (HeadOffice() && section != current) {
            AddSubtotal(current, count);
            current = section;
            count = 0;
        }
        ++count;
        AddRegistration(rs, patients);
    }
    // No change of section follows the last branch, so its subtotal is written after the loop.
    if (HeadOffice())
        AddSubtotal(current, count);
}

void CDlg_Statistic_Patlog::AddRegistration(IDbRecordset *rs, const CListPatients &patients)
{
    const QString doctor = Field(rs, "doctor");
    const QString patient = Field(rs, "patient");
    const QString section = Field(rs, "section");
    const QString favorit = Field(rs, "favorit");
    const bool first = Field(rs, "bOrigin").toInt() != 0;
    const int row = AddRow();
    // The names hold ids and not what the cells show: doctor, patient and section, in this order.
    // RowKeys reads them from the same three columns and PatientOfRow takes the patient, so a
    // change here has to be made there too.
    grid()->SetCellName(row, kDoctorWorkBranch, doctor);
    grid()->SetCellName(row, kDoctorWorkDoctor, patient);
    grid()->SetCellName(row, kDoctorWorkNumber, section);
    // Eleven texts for columns 0 to 10 without a gap; a patient id that must not show still takes
    // its place as an empty text, or the later ones would slip one column to the left.
    const QStringList texts = {
        AskText<PM_ORG_GET_NAME>(PatientBus(), section),
        GetWorkerName(PatientBus(), doctor),
        patients.Number(patient),
        m_showsPatientIds ? patient : QString(),   // others never see a key
        patients.Name(patient),
        Field(rs, "aim"),
        first ? QStringLiteral("初") : QStringLiteral("复"),
        Field(rs, "start_patient"),
        Field(rs, "start_doctor"),
        Field(rs, "end_doctor"),
        QString::number(Field(rs, "time_cure").toDouble(), 'f', 1),
    };
    for (int col = 0; col < texts.size(); ++col)
        grid()->SetItemText(row, col, texts[col]);
    grid()->SetItemText(row, kDoctorWorkFavorit, GetWorkerName(PatientBus(), favorit));
    // Without the test for an empty doctor, a first visit nobody took and with no doctor asked for
    // would be ticked, since two empty ids are equal.
    if (first && !doctor.isEmpty() && favorit == doctor)
        grid()->SetItemText(row, kDoctorWorkChosen, QStringLiteral("√"));
}

void CDlg_Statistic_Patlog::AddSubtotal(const QString &section, int count)
{
    const int row = AddRow(AskText<PM_ORG_GET_NAME>(PatientBus(), section));
    grid()->SetItemText(row, kDoctorWorkDoctor, QStringLiteral("小计"));
    grid()->SetItemData(row, kDoctorWorkBranch, kDoctorWorkSubtotalMark);
    // The number of registrations goes under the record number; the sums and the counts of this
    // row follow in FillSums and FillCounts.
    grid()->SetItemText(row, kDoctorWorkNumber, QString::number(count));
    PaintRow(row, kDoctorWorkSubtotalColour);
}

bool CDlg_Statistic_Patlog::IsSubtotal(int row) const
{
    return grid()->GetItemData(row, kDoctorWorkBranch) == kDoctorWorkSubtotalMark;
}

QString CDlg_Statistic_Patlog::RowKey(const QString &doctor, const QString &patient, const QString &day,
                                      const QString &section) const
{
    // Only the day of a time counts: "2000-01-31 09:30:00" is cut to "2000-01-31". Rows and
    // lookups both build their keys here, so they agree on whether the section is part of it.
    QStringList parts{doctor, patient, day.left(10)};
    if (HeadOffice())
        parts << section;
    // The separator is a control character, which keeps the ids "1" and "23" from giving the same
    // key as "12" and "3".
    return parts.join(QChar(0x1f));
}

QHash<QString, int> CDlg_Statistic_Patlog::RowKeys() const
{
    QHash<QString, int> rows;
    for (int row = 1; row < grid()->GetRowCount(); ++row) {
        if (IsSubtotal(row))
            continue;
        const QString key = RowKey(grid()->GetCellName(row, kDoctorWorkBranch), grid()->GetCellName(row, kDoctorWorkDoctor),
                                   grid()->GetItemText(row, kDoctorWorkRegistered), grid()->GetCellName(row, kDoctorWorkNumber));
        // When a patient is registered twice with one doctor on one day, the first row keeps the
        // key. The day's charges then stand in one row only and are not summed twice.
        if (!rows.contains(key))
            rows.insert(key, row);
    }
    return rows;
}

// A registration no doctor took yet (empty doctor) takes the day's charges
// and records of its patient by any doctor, so the visit is not shown empty.
QHash<QString, int>::const_iterator CDlg_Statistic_Patlog::FindRow(const QHash<QString, int> &rows,
                                                                   const QString &doctor, const QString &patient,
                                                                   const QString &day, const QString &section) const
{
    // The row of the very doctor goes first, the one without a doctor second. The iterator points
    // into the caller's hash, which has to outlive it and stay unchanged.
    const auto at = rows.constFind(RowKey(doctor, patient, day, section));
    return at != rows.constEnd() ? at : rows.constFind(RowKey(QString(), patient, day, section));
}

void CDlg_Statistic_Patlog::FillCharges(IDbRecordset *rs)
{
    QString doctor;
    SelectedDoctor(&doctor);
    const QHash<QString, int> rows = RowKeys();
    const QString branch = StatisticsData::BranchCondition(QStringLiteral("section"), Branches());
    // Charges call the doctor "server" and the patient "client", so the condition and the key use
    // other field names than the registrations do.
    if (StatisticsData::ChargeSums(rs, HeadOffice(), StatisticsData::WorkerCondition("server", doctor), m_runFrom,
                                   m_runTo, branch) <= 0)
        return;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const auto at = FindRow(rows, Field(rs, "server"), Field(rs, "client"), ListDate(Field(rs, "date")),
                                Field(rs, "section"));
        // A charge without a registration in the grid is passed over and so is missing from the
        // totals as well.
        if (at == rows.constEnd())
            continue;
        grid()->SetItemText(*at, kDoctorWorkFeeNeed, DoctorWorkAmount(Field(rs, "fee_need").toDouble()));
        grid()->SetItemText(*at, kDoctorWorkFeeFact, DoctorWorkAmount(Field(rs, "fee_fact").toDouble()));
        // The sign is turned round: a takeoff of -20 is shown, and summed, as 20.00.
        grid()->SetItemText(*at, kDoctorWorkTakeOff, DoctorWorkAmount(-Field(rs, "takeoff").toDouble()));
    }
}

void CDlg_Statistic_Patlog::FillTreatments(IDbRecordset *rs)
{
    QString doctor;
    SelectedDoctor(&doctor);
    const QHash<QString, int> rows = RowKeys();
    const QString scope = AskText<PM_STAFF_GET_SCOPE_CONDITION>(PatientBus(), QStringLiteral("doctor"));
    const QString branch = StatisticsData::BranchCondition(QStringLiteral("section"), Branches());
    if (StatisticsData::TreatmentCounts(rs, HeadOffice(), StatisticsData::WorkerCondition("doctor", doctor), m_runFrom,
                                        m_runTo, scope, branch) <= 0)
        return;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const auto at = FindRow(rows, Field(rs, "doctor"), Field(rs, "patient"), ListDate(Field(rs, "date")),
                                Field(rs, "section"));
        // Rows without treatment records keep an empty cell, which FillSums reads as 0.
        if (at != rows.constEnd())
            grid()->SetItemText(*at, kDoctorWorkRecords, Field(rs, "sum"));
    }
}

// Sums in double: a float loses cents past 100,000.
void CDlg_Statistic_Patlog::FillSums()
{
    // Taken before the totals row is added, so that this row is not read into its own sum.
    const int dataEnd = grid()->GetRowCount();
    const int total = AddRow(QStringLiteral("合计"));
    PaintRow(total, kDoctorWorkTotalColour);
    for (const DoctorWorkSum &sum : kDoctorWorkSums) {
        double branch = 0;
        double all = 0;
        for (int row = 1; row < dataEnd; ++row) {
            // A subtotal row closes the rows above it: 80.00 and 20.50 give 100.50 here, then the
            // branch starts again from 0 while the overall sum runs on.
            if (IsSubtotal(row)) {
                grid()->SetItemText(row, sum.column, QString::number(branch, 'f', sum.decimals));
                branch = 0;
                continue;
            }
            const double value = grid()->GetItemText(row, sum.column).toDouble();
            branch += value;
            all += value;
        }
        grid()->SetItemText(total, sum.column, QString::number(all, 'f', sum.decimals));
    }
}

void CDlg_Statistic_Patlog::FillCounts()
{
    // The last row is the totals row FillSums has just added; run before it, this would overwrite
    // a registration.
    const int total = grid()->GetRowCount() - 1;
    int branchAsked = 0;
    int branchChosen = 0;
    int allAsked = 0;
    int allChosen = 0;
    for (int row = 1; row < total; ++row) {
        // The counts are written into the very columns being counted, so a subtotal row must be
        // left before the test for empty cells, or its "0" would count as one more doctor asked
        // for.
        if (IsSubtotal(row)) {
            grid()->SetItemText(row, kDoctorWorkFavorit, QString::number(branchAsked));
            grid()->SetItemText(row, kDoctorWorkChosen, QString::number(branchChosen));
            branchAsked = branchChosen = 0;
            continue;
        }
        const int asked = grid()->GetItemText(row, kDoctorWorkFavorit).isEmpty() ? 0 : 1;
        const int chosen = grid()->GetItemText(row, kDoctorWorkChosen).isEmpty() ? 0 : 1;
        branchAsked += asked;
        branchChosen += chosen;
        allAsked += asked;
        allChosen += chosen;
    }
    grid()->SetItemText(total, kDoctorWorkFavorit, QString::number(allAsked));
    grid()->SetItemText(total, kDoctorWorkChosen, QString::number(allChosen));
}

// The totals row stands for nobody.
QString CDlg_Statistic_Patlog::PatientOfRow(int row) const
{
    // Row 0 is the header. With one registration and the totals there are three rows, so only row
    // 1 passes.
    if (row <= 0 || row >= grid()->GetRowCount() - 1)
        return QString();
    return grid()->GetCellName(row, kDoctorWorkDoctor);
}
