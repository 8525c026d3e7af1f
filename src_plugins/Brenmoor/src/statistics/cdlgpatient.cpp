/*
 * Selects patients by the day their record was made, narrowed by name, record number and branch,
 * for the grid or for a workbook. Run and ExportTo each send the statement through Query, so the
 * export follows the filters as they stand at that moment and not the rows on the screen. Both
 * shape a record with RowTexts and put its text i into column i + 1, behind a running number.
 */
#include "cdlgpatient.h"

#include "listdate.h"
#include "patientbus.h"
#include "patienthelpers.h"
#include "patientworkbook.h"
#include "statisticsdata.h"

#include "gridctrl.h"
#include "hostnow.h"
#include "messagebox.h"
#include "recordsetlease.h"
#include "savefiledialog.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The patient's id is the card cell's name; its column shows only for the
// customer whose workflow names patients by it.
const StatisticColumn kCreatedPatientColumns[] = {{"No.", 60},     {"就诊卡号", 100}, {"患者ID", 100}, {"患者姓名", 100},
                                                  {"病历号", 100},   {"会员卡号", 140}, {"手机", 120},
                                                  {"电话", 100},     {"建档日期", 100}};
// Positions in RowTexts, which lacks the running number, so the id is text 1 but grid column 2.
constexpr int kCreatedPatientIdText = 1;   // of RowTexts
constexpr int kCreatedPatientIdColumn = 2;
constexpr int kCreatedPatientDateText = 7;

// The order has to follow RowTexts, just as the grid's columns do.
const CPatientWorkbook::Column kCreatedPatientSheet[] = {{"序号", 8},     {"就诊卡号", 12}, {"患者id", 32},
                                                          {"患者姓名", 10}, {"病历号", 12},   {"会员卡号", 12},
                                                          {"手机", 15},     {"电话", 15},     {"建档日期", 10}};

} // namespace

CDlgPatient::CDlgPatient()
    : CStatisticFrame(QStringLiteral("患者信息统计"), QStringLiteral("建档日期"), QString(), nullptr, QString(),
                      QStringLiteral("查询"))
    , m_name(new QLineEdit(this))
    , m_number(new QLineEdit(this))
{
    const QDate today = HostNow(PatientBus()).date();
    fromDate()->setDate(today);
    toDate()->setDate(today);
    HideDoctorBox();
    AddFilter(QStringLiteral("患者姓名"), m_name);
    AddFilter(QStringLiteral("病历号"), m_number);
    exportButton()->setText(QStringLiteral("直接导出EXCEL"));
    SetColumns(kCreatedPatientColumns);
    m_showsPatientIds = GetParameter("SPECIAL_USER") == QLatin1String("Brisko");
    // Hidden by width 0; Run also leaves its text empty, so widening the column by hand reveals
    // nothing.
    grid()->SetColumnWidth(kCreatedPatientIdColumn, m_showsPatientIds ? 100 : 0);
    FillBranchBox();
}

// True means that the statement was sent, even if no patient was found; the callers' loops then
// end at once.
bool CDlgPatient::Query(IDbRecordset *rs)
{
    QDate from;
    QDate to;
    QString doctor;
    if (!QueryRange(&from, &to, &doctor))
        return false;
    StatisticsData::CreatedPatients(rs, from, to, m_name->text(), m_number->text(),
                                    StatisticsData::BranchCondition(QStringLiteral("a.section"), Branches()));
    return true;
}

QStringList CDlgPatient::RowTexts(IDbRecordset *rs) const
{
    // The phones are masked here, so the workbook is bound by the user's right to see them just as
    // the grid is.
    return {Field(rs, "card"),   Field(rs, "id"),  Field(rs, "name"), Field(rs, "str1"), Field(rs, "code"),
            PhoneText(Field(rs, "mobile")), PhoneText(Field(rs, "phone")), ListDate(Field(rs, "start_patient"))};
}

void CDlgPatient::Run()
{
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    // After a range that was refused the earlier rows stay; the grid is cleared only once a new
    // query has run.
    if (!rs || !Query(rs)) {
        grid()->Refresh();
        return;
    }
    grid()->DeleteNonFixedRows();
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const int row = AddRow();
        const QStringList texts = RowTexts(rs);
        grid()->SetItemText(row, 0, QString::number(row));
        // Set even while the id column is hidden, because the frame takes the patient of a
        // selected row from this name.
        grid()->SetCellName(row, 1, texts.value(kCreatedPatientIdText));
        for (int col = 0; col < texts.size(); ++col) {
            if (col + 1 != kCreatedPatientIdColumn || m_showsPatientIds)   // others never see a key
                grid()->SetItemText(row, col + 1, texts[col]);
        }
    }
    grid()->Refresh();
}

void CDlgPatient::ExportToExcel()
{
    const QString path = SaveFileDialog::Ask(this, windowTitle(), QStringLiteral("数据文件(*.xlsx)"),
                                                  QStringLiteral("xlsx"));
    // An empty path means no file was chosen, so nothing is written.
    if (!path.isEmpty())
        ExportTo(path);
}

bool CDlgPatient::ExportTo(QString path)
{
    CPatientWorkbook book(std::move(path), windowTitle(), kCreatedPatientSheet);
    if (!book.IsReady())
        return false;
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs || !Query(rs))
        return false;
    // Row 0 is left to the headings, so the sheet row doubles as the running number.
    for (int row = 1; !rs->IsEOF(); rs->MoveNext(), ++row) {
        book.Number(row, 0, row);
        const QStringList texts = RowTexts(rs);
        for (int col = 0; col < texts.size(); ++col) {
            // Only the day the record was made goes in as a date; the rest stays text, so a number
            // with leading zeros is not handed over as a numeric value.
            if (col == kCreatedPatientDateText)
                book.Date(row, col + 1, texts[col]);
            else
                book.Text(row, col + 1, texts[col]);
        }
    }
    return book.Save(false);
}
