/*
 * Builds the rows of a treatment log, one per record joined with its patient. The table kColumns
 * describes each column by its bit, caption, width and a function that makes the cell.
 * OptionalColumns, Columns and Rows all walk this table, so headers and cells agree in order. A
 * caller must pass the same bits to Columns and Rows, or the cells will not fit the headers.
 */
#include "treatlogdata.h"

#include "treatmentbus.h"

#include "sqlquote.h"
#include "workername.h"

namespace TreatLogData {

namespace {

// Rows fills this by position and the members are all strings, so a changed order here would
// compile and put values under wrong headers.
struct Record {
    QString doctor, patient, date, illdate, origin, zs, xbs, jc, zd, zl, note;
};

// What a cell is made of: the record, the joined row with the patient's columns and this year.
using CellValue = QString (*)(const Record &, IDbRecordset *, int);

struct ColumnDef {
    int bit;   // 0: always there
    const char *caption;
    int width;
    CellValue value;
};

QString Worker(const QString &id)
{
    return GetWorkerName(TreatmentBus(), id);
}

// The order here is the order on screen, whatever the bits: 4096 stands between 4 and 8. Each
// optional column needs a bit of its own. The field names read from the recordset must also be in
// the select list in Rows.
const ColumnDef kColumns[] = {
    {0, "就诊日期", 80, [](const Record &r, IDbRecordset *, int) { return r.date; }},
    {0, "病历号", 60, [](const Record &, IDbRecordset *p, int) { return Field(p, "str1"); }},
    {0, "患者姓名", 65, [](const Record &, IDbRecordset *p, int) { return Field(p, "name"); }},
    {1, "出生日期", 65, [](const Record &, IDbRecordset *p, int) { return Field(p, "birthdaydate"); }},
    {2, "性别", 40, [](const Record &, IDbRecordset *p, int) { return Field(p, "sex"); }},
    {4, "年龄", 40,
     [](const Record &, IDbRecordset *p, int year) {
         // Counts the year of birth as one: born 1990, the year 2024 gives 2024 - 1990 + 1 = 35. A
         // missing or non-numeric year reads as 0 and leaves the cell blank.
         const int born = Field(p, "birthday").toInt();
         return born == 0 ? QString() : QString::number(year - born + 1);
     }},
    {4096, "职业", 60, [](const Record &, IDbRecordset *p, int) { return Field(p, "occupation"); }},
    {8, "现住址", 100, [](const Record &, IDbRecordset *p, int) { return Field(p, "address"); }},
    {16, "联系电话", 80, [](const Record &, IDbRecordset *p, int) { return Field(p, "phone"); }},
    {8192, "手机", 100, [](const Record &, IDbRecordset *p, int) { return Field(p, "mobile"); }},
    {32, "工作单位", 90, [](const Record &, IDbRecordset *p, int) { return Field(p, "work_unit"); }},
    {0, "接诊医生", 80, [](const Record &r, IDbRecordset *, int) { return Worker(r.doctor); }},
    {0, "初复诊", 50,
     [](const Record &r, IDbRecordset *, int) {
         // Anything but 1, an empty value included, is shown as a return visit.
         return r.origin.toInt() == 1 ? QStringLiteral("初诊") : QStringLiteral("复诊");
     }},
    {64, "发病日期", 70, [](const Record &r, IDbRecordset *, int) { return r.illdate; }},
    {128, "症状体征", 150, [](const Record &r, IDbRecordset *, int) { return r.zs + r.xbs; }},
    {256, "诊断", 150, [](const Record &r, IDbRecordset *, int) { return r.jc + r.zd; }},
    {512, "治疗内容", 250, [](const Record &r, IDbRecordset *, int) { return r.zl; }},
    {1024, "备注", 150, [](const Record &r, IDbRecordset *, int) { return r.note; }},
    {2048, "初诊医生", 80, [](const Record &, IDbRecordset *p, int) { return Worker(Field(p, "first_doctor")); }},
};

bool Shown(const ColumnDef &column, int bits)
{
    // With bits 5, which is 1 + 4, the birth date and the age appear beside the fixed columns,
    // while sex with bit 2 does not.
    return column.bit == 0 || (bits & column.bit) != 0;
}

} // namespace

const QList<OptionalColumn> &OptionalColumns()
{
    // Built from kColumns at the first call and then kept, so the returned reference stays valid.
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

// Returns false without a connection and leaves rows as they were. A query that finds nothing
// returns true with rows empty.
bool Rows(const QString &from, const QString &to, const QString &doctorId, int bits, int thisYear,
          QList<QStringList> &rows)
{
    CRecordsetLease records(TreatmentBus());
    if (!records)
        return false;
    // One statement for the year: the join leaves out records whose patient is gone.
    QString sql = QStringLiteral("select t.doctor, t.patient, t.date, t.illdate, t.bOrigin, t.ZS, t.XBS, t.JC, t.ZD, t.ZL, "
                                 "t.note, p.str1, p.name, p.sex, p.birthday, p.birthdaydate, p.occupation, p.address, "
                                 "p.phone, p.mobile, p.work_unit, p.first_doctor from treatment t join patient p on "
                                 "p.id=t.patient where t.date >= %1 and t.date <= %2")
                      .arg(SqlQuote(from), SqlQuote(to));
    // An empty id means the records of every doctor.
    if (!doctorId.isEmpty())
        sql += QStringLiteral(" and t.doctor=%1").arg(SqlQuote(doctorId));
    sql += QStringLiteral(" order by t.date");
    rows.clear();
    if (Query(records.Get(), sql) <= 0)
        return true;
    for (; !records->IsEOF(); records->MoveNext()) {
        // Reads from the row the recordset stands on, so it has to be used before MoveNext.
        const auto r = [&records](const char *name) { return Field(records.Get(), name); };
        const Record record{r("doctor"), r("patient"), r("date"), r("illdate"), r("bOrigin"), r("ZS"),
                            r("XBS"),    r("JC"),      r("ZD"),   r("ZL"),      r("note")};
        QStringList cells;
        for (const ColumnDef &column : kColumns) {
            // The cell functions take the patient's columns straight from the recordset, which
            // must still stand on this record's row.
            if (Shown(column, bits))
                cells << column.value(record, records.Get(), thisYear);
        }
        rows.append(cells);
    }
    return true;
}

} // namespace TreatLogData
