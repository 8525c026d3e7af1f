/*
 * Turns a patient recordset into grid rows. Columns and Texts build parallel lists from the same
 * Form: text i belongs to column i + 1, because "No." has no text. With branch alone set that
 * makes 24 columns and 23 texts. A column added, moved or made conditional in one list needs the
 * same change in the other, and kAgeText must follow the age. Fill relies on a grid set up with
 * the same spending and branch flags.
 */
#include "patientquerygrid.h"

#include "listdate.h"
#include "patientbus.h"
#include "patienthelpers.h"

#include "asktext.h"
#include "formatamount.h"
#include "gridctrl.h"
#include "listgrid.h"
#include "recordsetlease.h"
#include "workername.h"

namespace PatientQueryGrid {

namespace {

constexpr char kQueryMasked[] = "******";
constexpr int kQueryRowHeight = 27;
constexpr int kQueryHeaderHeight = 25;

// An empty text is masked too, so the asterisks do not reveal whether a number is on record.
QString Shown(const QString &text, bool clear)
{
    return clear ? text : QString::fromLatin1(kQueryMasked);
}

// Counts the year of birth as one: born 1990, in 2024, gives 35. An empty year or "0" means
// unknown and leaves the cell blank.
QString AgeText(const QString &birthYear, int year)
{
    return birthYear == QLatin1String("0") || birthYear.isEmpty() ? QString()
                                                                    : QString::number(year - birthYear.toInt() + 1);
}

} // namespace

std::vector<Column> Columns(const Form &form)
{
    std::vector<Column> columns = {
        {"No.", 60},      {"病历号", 100},   {"患者", 80},      {"手机", 100},        {"电话", 100},
        {"性别", 60},     {"年龄", 60},      {"生日", 100},     {"陪同人或家长", 100}, {"知晓方式", 100},
        {"介绍人", 80},   {"建档日期", 100}, {"初诊日期", 100}, {"最后就诊日期", 100}, {"初诊医生", 80},
        {"最后就诊医生", 80}};
    // Inserted at this point because Texts adds the two amounts right after the last doctor.
    if (form.spending)
        columns.insert(columns.end(), {{"欠费金额", 80}, {"总消费金额", 80}});
    columns.insert(columns.end(), {{"患者分类", 80}, {"患者状态", 80}, {"地址", 80}, {"工作单位", 80}, {"职业", 60},
                                   {"民族", 60}, {"国籍", 60}});
    if (form.branch)
        columns.push_back({"门店", 70});
    return columns;
}

QStringList Texts(IDbRecordset *rs, const Form &form)
{
    // The order is that of Columns without "No.", with the age at index 5. assist_doctor is looked
    // up as a patient, unlike the two doctors at the end, who are looked up as workers.
    QStringList texts = {Field(rs, "str1"),
                         Field(rs, "name"),
                         Shown(Field(rs, "mobile"), form.phones),
                         Shown(Field(rs, "phone"), form.phones),
                         Field(rs, "sex"),
                         AgeText(Field(rs, "birthday"), form.year),
                         ListDate(Field(rs, "birthdaydate")),
                         Field(rs, "keeper"),
                         Field(rs, "howKnow"),
                         PatientName(Field(rs, "assist_doctor")),
                         ListDate(Field(rs, "start_patient")),
                         ListDate(Field(rs, "first_date")),
                         ListDate(Field(rs, "last_date")),
                         GetWorkerName(PatientBus(), Field(rs, "first_doctor")),
                         GetWorkerName(PatientBus(), Field(rs, "last_doctor"))};
    if (form.spending)
        texts << FormatAmount(Field(rs, "bbalance").toDouble()) << FormatAmount(Field(rs, "bsum").toDouble());
    // The address is hidden only when the form masks it and the phone right is missing; either one
    // alone leaves it readable.
    texts << Field(rs, "sort") << GetCureStateName(Field(rs, "state").toInt())
          << Shown(Field(rs, "address"), form.phones || !form.maskAddress) << Field(rs, "work_unit")
          << Field(rs, "occupation") << Field(rs, "nation") << Field(rs, "country");
    if (form.branch)
        texts << AskText<PM_ORG_GET_NAME>(PatientBus(), Field(rs, "section"));
    return texts;
}

void Setup(CGridCtrl *grid, CGridMgr *mgr, const Form &form)
{
    ListGrid::Setup(grid, mgr, Columns(form));
    grid->SetHeaderSort(true);
    grid->SetDefCellHeight(kQueryRowHeight);
    grid->SetRowHeight(0, kQueryHeaderHeight);
}

void Fill(CGridCtrl *grid, IDbRecordset *rs, const Form &form)
{
    grid->DeleteNonFixedRows();
    // Reads from the recordset's current position to its end without rewinding; a null recordset
    // just leaves the grid empty.
    for (int number = 1; rs && !rs->IsEOF(); rs->MoveNext(), ++number) {
        const int row = grid->InsertRow(QString());
        grid->SetRowHeight(row, kQueryRowHeight);
        grid->SetItemText(row, 0, QString::number(number));
        // The id is kept as the cell's name, not its text, so a selection handler can find the
        // patient behind the row number.
        grid->SetCellName(row, 0, Field(rs, "id"));
        const QStringList texts = Texts(rs, form);
        for (int col = 0; col < texts.size(); ++col)
            grid->SetItemText(row, col + 1, texts[col]);
    }
    grid->Refresh();
}

} // namespace PatientQueryGrid
