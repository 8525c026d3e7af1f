/*
 * Builds the outpatient log as a list of column headers and matching rows of text cells. One
 * static table fixes the order, caption, width and switch bit of the columns. Headers and cells
 * are both made by walking that table with the same test, so they line up as long as the caller
 * passes the same bits to both. The records come from the treatment table in date order, and the
 * patient behind each one is looked up by a query of its own.
 */
#include "treatlogdata.h"

#include "treatmentbus.h"

#include "sqlquote.h"
#include "workername.h"

namespace TreatLogData {

namespace {

// Where a column stands and where its value comes from.
enum class Source { Record, Patient };

struct ColumnDef {
    int bit;   // 0: always there
    const char *caption;
    int width;
    Source source;
};

// The bits need not follow the display order: 职业 carries 4096 and stands before 现住址 with 8. A
// caption is also the key that Cell compares, so one changed here must be changed there too.
const ColumnDef kColumns[] = {
    {0, "就诊日期", 80, Source::Record},     {0, "病历号", 60, Source::Patient},
    {0, "患者姓名", 65, Source::Patient},    {1, "出生日期", 65, Source::Patient},
    {2, "性别", 40, Source::Patient},        {4, "年龄", 40, Source::Patient},
    {4096, "职业", 60, Source::Patient},     {8, "现住址", 100, Source::Patient},
    {16, "联系电话", 80, Source::Patient},   {8192, "手机", 100, Source::Patient},
    {32, "工作单位", 90, Source::Patient},   {0, "接诊医生", 80, Source::Record},
    {0, "初复诊", 50, Source::Record},       {64, "发病日期", 70, Source::Record},
    {128, "症状体征", 150, Source::Record},  {256, "诊断", 150, Source::Record},
    {512, "治疗内容", 250, Source::Record},  {1024, "备注", 150, Source::Record},
    {2048, "初诊医生", 80, Source::Patient},
};

// With bits 5 the log shows 出生日期 (1) and 年龄 (4) beside the five columns whose bit is 0.
bool Shown(const ColumnDef &column, int bits)
{
    return column.bit == 0 || (bits & column.bit) != 0;
}

struct Record {
    QString doctor, patient, date, illdate, origin, zs, xbs, jc, zd, zl, note;
};

QString Cell(const ColumnDef &column, const Record &record, IDbRecordset *patient, int thisYear)
{
    const QString caption = QString::fromUtf8(column.caption);
    const auto p = [patient](const char *name) { return Field(patient, name); };
    if (caption == u"就诊日期")
        return record.date;
    if (caption == u"病历号")
        return p("str1");
    if (caption == u"患者姓名")
        return p("name");
    if (caption == u"出生日期")
        return p("birthdaydate");
    if (caption == u"性别")
        return p("sex");
    if (caption == u"年龄") {
        // The birth year counts as one: born in 1990 and listed for 2024 gives 35. An empty or
        // non-numeric year reads as 0 and leaves the cell blank.
        const int born = p("birthday").toInt();
        return born == 0 ? QString() : QString::number(thisYear - born + 1);
    }
    if (caption == u"职业")
        return p("occupation");
    if (caption == u"现住址")
        return p("address");
    if (caption == u"联系电话")
        return p("phone");
    if (caption == u"手机")
        return p("mobile");
    if (caption == u"工作单位")
        return p("work_unit");
    if (caption == u"接诊医生")
        return GetWorkerName(TreatmentBus(), record.doctor);
    // Every value but 1, an empty one included, reads as a return visit.
    if (caption == u"初复诊")
        return record.origin.toInt() == 1 ? QStringLiteral("初诊") : QStringLiteral("复诊");
    if (caption == u"发病日期")
        return record.illdate;
    if (caption == u"症状体征")
        return record.zs + record.xbs;
    if (caption == u"诊断")
        return record.jc + record.zd;
    if (caption == u"治疗内容")
        return record.zl;
    if (caption == u"备注")
        return record.note;
    // Reached by elimination: a new table entry without its own branch above would show the first
    // doctor's name.
    return GetWorkerName(TreatmentBus(), p("first_doctor"));   // 初诊医生
}

} // namespace

const QList<OptionalColumn> &OptionalColumns()
{
    // Built on the first call and kept for the rest of the run, so callers may hold on to the
    // reference.
    static const QList<OptionalColumn> columns = [] {
        QList<OptionalColumn> list;
        for (const ColumnDef &column : kColumns) {
            if (column.bit != 0)
                list.append({column.bit, column.caption, column.width});
        }
        return list;
    }();
    return columns;
}

QList<Column> Columns(int bits)
{
    QList<Column> columns;
    for (const ColumnDef &column : kColumns) {
        if (Shown(column, bits))
            columns.append({QString::fromUtf8(column.caption), column.width});
    }
    return columns;
}

// False means that no recordset could be had, and rows then keeps its old content. A period
// without records gives true and an empty list.
bool Rows(const QString &from, const QString &to, const QString &doctorId, int bits, int thisYear,
          QList<QStringList> &rows)
{
    CRecordsetLease records(TreatmentBus());
    if (!records)
        return false;
    // A second recordset is needed because the patient is queried while the first one is still
    // being walked.
    CRecordsetLease patients(TreatmentBus());
    if (!patients)
        return false;
    QString sql = QStringLiteral("select doctor, patient, date, illdate, bOrigin, ZS, XBS,JC, ZD, ZL, note from treatment "
                                 "where date >= %1 and date <= %2")
                      .arg(SqlQuote(from), SqlQuote(to));
    // An empty id means the records of all doctors.
    if (!doctorId.isEmpty())
        sql += QStringLiteral(" and doctor=%1").arg(SqlQuote(doctorId));
    sql += QStringLiteral(" order by date");
    rows.clear();
    if (Query(records.Get(), sql) <= 0)
        return true;
    for (; !records->IsEOF(); records->MoveNext()) {
        const auto r = [&records](const char *name) { return Field(records.Get(), name); };
        const Record record{r("doctor"), r("patient"), r("date"), r("illdate"), r("bOrigin"), r("ZS"),
                            r("XBS"),    r("JC"),      r("ZD"),   r("ZL"),      r("note")};
        const QString patientSql = QStringLiteral("select str1,name,sex,birthday,birthdaydate,occupation,address,phone,"
                                                  "mobile,work_unit,first_doctor from patient where id=%1")
                                       .arg(SqlQuote(record.patient));
        if (Query(patients.Get(), patientSql) <= 0)
            continue;   // a record without its patient is left out
        QStringList cells;
        for (const ColumnDef &column : kColumns) {
            if (Shown(column, bits))
                cells << Cell(column, record, patients.Get(), thisYear);
        }
        rows.append(cells);
    }
    return true;
}

} // namespace TreatLogData
