// Export, import and clean-up of registered tables. Table and column names
// come from the registered descriptors and dictionaries; every value read
// from the database or from a data file reaches SQL through SqlQuote.
#include "dataoperation.h"

#include "varricktexts.h"

#include "sqlquote.h"
#include "systemtexts.h"
#include "tablerecord.h"
#include "recordsetlease.h"
#include "transactionguard.h"
#include "xmldomopt.h"

namespace {

QByteArray Utf8(const QString &text)
{
    return text.toUtf8();
}

QString FieldText(IDbRecordset *recordset, const QString &column)
{
    // The temporary byte array lives until the end of the whole expression, so the pointer holds
    // for the call.
    return Recordset::Field(recordset, Utf8(column).constData());
}

QString ListName(const QString &table)
{
    return table + QStringLiteral("_list");
}

} // namespace

// Both callbacks may be empty: without a log no lines are made, and without an asker existing rows
// are left as they are.
CDataOperation::CDataOperation(PFN_BUS_SEND busSend, LineSink log, OverwriteAsker ask)
    : m_busSend(busSend), m_log(std::move(log)), m_ask(std::move(ask))
{
}

QString CDataOperation::OperationWord(int operation)
{
    // Both export numbers share one word; an unknown number gives an empty one.
    switch (operation) {
    case DATA_OP_IMPORT: return QString::fromUtf8(VarrickText::kWordImport);
    case DATA_OP_EXPORT:
    case DATA_OP_EXPORT_PATIENTS: return QString::fromUtf8(VarrickText::kWordExport);
    case DATA_OP_CLEAN: return QString::fromUtf8(VarrickText::kWordCleanUp);
    case DATA_OP_UPGRADE: return QString::fromUtf8(VarrickText::kWordUpgrade);
    default: return {};
    }
}

// Works through the tables one after another on a single leased recordset. A table that fails does
// not stop the next one. Both result members are reset first, so they speak of the latest run.
void CDataOperation::Run(int operation, const TABLE_DESC_LIST &tables, const DATA_RANGE &range,
                         CXmlDomOpt *document, const QStringList *patientIds)
{
    m_refused = 0;
    m_connected = false;
    CRecordsetLease lease(m_busSend);
    m_recordset = lease.Get();
    if (!m_recordset)
        return;
    m_connected = true;
    for (TABLE_DESC *desc : tables) {
        // A new Table for each descriptor, so refusal counts, reasons and column kinds do not
        // carry over to the next.
        Table table;
        if (!Describe(desc, range, document, table))
            continue;
        // Failure is the preset: an export or import without a document, or an operation with no
        // branch below, is logged as failed.
        Result result = Result::Failure;
        if (operation == DATA_OP_EXPORT && document)
            result = Export(table, range, *document, patientIds);
        else if (operation == DATA_OP_IMPORT && document)
            result = Import(table, range, *document);
        else if (operation == DATA_OP_CLEAN)
            result = CleanUp(table, range);
        // Added before the log is looked at, so refusals count without a log too. Result::None, as
        // for a table not kept by patient, gets no line.
        m_refused += table.refused;
        if (result == Result::None || !m_log)
            continue;
        m_log(ResultLine(table, operation, result));
    }
    // The lease ends with this function, so the pointer must not stay behind.
    m_recordset = nullptr;
}

// A table with refused rows failed, and says how many and why.
QString CDataOperation::ResultLine(const Table &table, int operation, Result result) const
{
    // Import returns Success once it has gone through the rows, even if some were refused; the
    // count turns that into a failure here.
    const bool success = result == Result::Success && table.refused == 0;
    // Caption and name go in through one arg() call, so a "%2" inside the caption is not taken for
    // a place mark.
    QString line = QString::fromUtf8(VarrickText::kResultHead)
                       .arg(QString::fromUtf8(table.desc->caption ? table.desc->caption : ""), table.name)
                   + OperationWord(operation) + QString::fromUtf8(VarrickText::kResultDone)
                   + QString::fromUtf8(success ? VarrickText::kSuccess : VarrickText::kFailure);
    // The count goes in before the reasons: it cannot contain a place mark, while the reasons may
    // quote texts from the file.
    if (table.refused > 0)
        line += QString::fromUtf8(VarrickText::kRowsRefused).arg(table.refused).arg(table.reasons.join(QStringLiteral("；")));
    return line;
}

// Tables without a prototype or a key are left out without a line.
bool CDataOperation::Describe(TABLE_DESC *desc, const DATA_RANGE &range, CXmlDomOpt *document, Table &table)
{
    if (!desc || !desc->record)
        return false;
    table.desc = desc;
    table.record = desc->record;
    table.key = table.record->GetKeyName();
    if (table.key.isEmpty())
        return false;
    table.name = table.record->GetTableName();
    // False for a table without a date column even when the range is limited. Such a table is then
    // handled whole: exported or imported without a date test, and emptied by CleanUp.
    table.dated = desc->dateColumn && *desc->dateColumn && range.IsLimited();
    // The other methods rely on this flag and do not test detailRecord or detailLink again.
    table.hasDetail = desc->detailRecord && desc->detailLink && *desc->detailLink;
    if (table.hasDetail)
        table.detailName = desc->detailRecord->GetTableName();
    if (document) {
        // The node is empty when the file has no such list: Import then fails the table, Export
        // creates the list. A clean-up comes without a document.
        table.list = document->SelectNode(ListName(table.name));
        if (table.hasDetail)
            table.detailList = document->SelectNode(ListName(table.detailName));
    }
    return true;
}

QString CDataOperation::DateText(const TABLE_DESC *desc, const QDateTime &date)
{
    // The form must match the stored one, since DateCondition compares texts: 5 March 2024 is
    // "20240305" for format 1 and "2024-03-05" otherwise.
    return date.toString(desc->dateFormat == 1 ? QStringLiteral("yyyyMMdd") : QStringLiteral("yyyy-MM-dd"));
}

// The end text is followed by "}", so that every stored text starting with
// the end date (a date with a time, too) compares below it: the whole end
// day is in.
QString CDataOperation::DateCondition(const Table &table, const DATA_RANGE &range)
{
    // For 1 to 5 March 2024 the limits are "2024-03-01" and "2024-03-05}". "2024-03-05 23:59" is
    // in, as a blank sorts before "}"; "2024-03-06" is out, as "6" sorts after "5".
    const QString column = QString::fromUtf8(table.desc->dateColumn);
    return QStringLiteral("%1 >= %2 and %1 <= %3")
        .arg(column, SqlQuote(DateText(table.desc, range.begin)),
             SqlQuote(DateText(table.desc, range.end) + QLatin1Char('}')));
}

// ---- export -----------------------------------------------------------------

CDataOperation::Result CDataOperation::Export(Table &table, const DATA_RANGE &range, CXmlDomOpt &document,
                                              const QStringList *patientIds)
{
    // An old list is removed before the new one is added, so the table has one list in the file.
    // The lists are made before the query runs; a table without matching rows therefore stands in
    // the file as an empty list, which Inspect still finds.
    const XmlNode root = document.GetRoot();
    if (table.list)
        document.RemoveNode(table.list);
    table.list = document.AddChild(root, ListName(table.name));
    if (!table.list)
        return Result::Failure;
    if (table.hasDetail) {
        if (table.detailList)
            document.RemoveNode(table.detailList);
        table.detailList = document.AddChild(root, ListName(table.detailName));
        if (!table.detailList)
            return Result::Failure;
    }
    const QString sql = ExportStatement(table, range, patientIds);
    if (sql.isEmpty())
        return Result::None;
    // This has to come before the query below: it uses the same recordset and replaces its current
    // result.
    if (!ReadKinds(table))
        return Result::Failure;
    const int rows = m_recordset->Query(Utf8(sql).constData());
    if (rows < 0)
        return Result::Failure;
    if (rows > 0) {
        for (; !m_recordset->IsEOF(); m_recordset->MoveNext()) {
            ExportRow(document, table.list, table.name, table.kinds, m_recordset);
            if (table.hasDetail)
                ExportDetails(table, document, FieldText(m_recordset, table.key));
        }
    }
    return Result::Success;
}

// Empty for a patient export of a table that is not kept by patient.
QString CDataOperation::ExportStatement(const Table &table, const DATA_RANGE &range, const QStringList *patientIds)
{
    // The patient list takes precedence: with one given, the date range plays no part in the
    // statement.
    if (patientIds) {
        if (!table.desc->patientColumn || !*table.desc->patientColumn)
            return {};
        return QStringLiteral("select * from %1 where %2 in (%3)")
            .arg(table.name, QString::fromUtf8(table.desc->patientColumn), SqlQuoteList(*patientIds));
    }
    if (table.dated)
        return QStringLiteral("select * from %1 where %2").arg(table.name, DateCondition(table, range));
    return QStringLiteral("select * from %1").arg(table.name);
}

// Every column the table has, whether or not its record lists it.
void CDataOperation::ExportRow(CXmlDomOpt &document, const XmlNode &list, const QString &name,
                               const CColumnKinds &kinds, IDbRecordset *recordset)
{
    // The recordset gives "" for a NULL, and the column's kind decides what that means: a nullable
    // number or date gets the null mark, while a text column gets an empty element without a mark.
    const XmlNode row = document.AddChild(list, name);
    for (const QString &column : kinds.Names()) {
        const QString value = FieldText(recordset, column);
        const XmlNode element = document.AddChild(row, column);
        if (kinds.IsNull(column, value))
            CDataFile::WriteNull(element);
        else
            CDataFile::WriteText(element, value);
    }
}

// Runs one query per main row and appends to the one detail list of the table. The rows are not
// nested under their main row; ImportDetails finds them again by the link column.
void CDataOperation::ExportDetails(Table &table, CXmlDomOpt &document, const QString &keyValue)
{
    // A second recordset is needed because the caller is still walking through the result of
    // m_recordset.
    CRecordsetLease lease(m_busSend);
    IDbRecordset *details = lease.Get();
    if (!details)
        return;
    const QString sql = QStringLiteral("select * from %1 where %2 = %3")
                            .arg(table.detailName, QString::fromUtf8(table.desc->detailLink), SqlQuote(keyValue));
    if (details->Query(Utf8(sql).constData()) > 0) {
        for (; !details->IsEOF(); details->MoveNext())
            ExportRow(document, table.detailList, table.detailName, table.detailKinds, details);
    }
}

// ---- import -----------------------------------------------------------------

// The prototypes are bound to the run's recordset only while their table is
// imported: the recordset goes back to the pool at the end of the run.
CDataOperation::Result CDataOperation::Import(Table &table, const DATA_RANGE &range, CXmlDomOpt &document)
{
    if (!table.list)
        return Result::Failure;
    int answer = 0;   // a remembered "all" answer holds for this table only
    if (!ReadKinds(table))
        return Result::Failure;
    table.record->m_pRecordset = m_recordset;
    // FindChild counts from 1, so the last index equals the number of children.
    for (int i = 1; i <= document.CountChildren(table.list, table.name); ++i) {
        const XmlNode row = document.FindChild(table.list, table.name, i);
        if (table.dated && !InRange(table, range, document, row))
            continue;
        // Details follow only a main row that was written, so a skipped or refused one brings none
        // in. The key is read from the record, which still holds the row ImportRow has just saved.
        if (ImportRow(table, document, row, answer) == RowOutcome::Written && table.hasDetail)
            ImportDetails(table, document, table.record->GetValue(table.key));
    }
    table.record->m_pRecordset = nullptr;
    return Result::Success;
}

bool CDataOperation::InRange(const Table &table, const DATA_RANGE &range, CXmlDomOpt &document, const XmlNode &row)
{
    // A row with no date, or one that does not parse, is out of range. It is passed over and does
    // not count as refused.
    QString text;
    const XmlNode date = document.FindChild(row, QString::fromUtf8(table.desc->dateColumn));
    if (date)
        document.GetText(date, text);
    const QDateTime when = CDataFile::ParseDate(text);
    return when.isValid() && when >= range.begin && when <= range.end;
}

// The file's values of a row into the record, NULLs left out and named in
// nulls; false (a reason noted) when a number or date does not read.
bool CDataOperation::ReadRow(Table &table, const CColumnKinds &kinds, CTableRecord *record, CXmlDomOpt &document,
                             const XmlNode &row, QStringList &nulls)
{
    // Values of the row before must not leak into this one. ImportDetails, which wants them kept,
    // saves them beforehand and puts them back.
    record->Clear();
    for (const TABLE_FIELD &field : record->GetFieldList()) {
        const XmlNode value = document.FindChild(row, field.name);
        if (!value)
            continue;
        QString text;
        document.GetText(value, text);
        // Taken over before the checks, so an unreadable text in such a field cannot refuse the
        // row.
        if (field.flags & FIELD_SKIP) {   // never written
            record->SetValue(field.name, text);
            continue;
        }
        // NULL is recognised in two ways: by the mark, or by an empty text in a nullable number or
        // date column.
        if (CDataFile::IsNull(value) || kinds.IsNull(field.name, text)) {
            nulls << field.name;
            continue;
        }
        // "12,5" for a decimal column ends here, and so does "" for a number column that is not
        // nullable.
        if (!kinds.Takes(field.name, text)) {
            Refuse(table, QString::fromUtf8(VarrickText::kValueUnreadable)
                              .arg(field.caption.isEmpty() ? field.name : field.caption, text));
            return false;
        }
        record->SetValue(field.name, text);
    }
    return ReadUndeclared(table, kinds, record, document, row, nulls);
}

// The table's columns the record does not list travel with the row.
bool CDataOperation::ReadUndeclared(Table &table, const CColumnKinds &kinds, CTableRecord *record,
                                    CXmlDomOpt &document, const XmlNode &row, QStringList &nulls)
{
    for (const QString &column : kinds.Names()) {
        const XmlNode value = document.FindChild(row, column);
        // Listed fields were dealt with in ReadRow; taking them again would write them twice.
        if (!value || Declares(record, column))
            continue;
        QString text;
        document.GetText(value, text);
        if (CDataFile::IsNull(value) || kinds.IsNull(column, text)) {
            nulls << column;
            continue;
        }
        if (!kinds.Takes(column, text)) {
            Refuse(table, QString::fromUtf8(VarrickText::kValueUnreadable).arg(column, text));
            return false;
        }
        // Kept apart from the listed values; WriteOthers picks them up through UndeclaredValues().
        record->SetUndeclaredValue(column, text);
    }
    return true;
}

bool CDataOperation::Declares(CTableRecord *record, const QString &column)
{
    // Case is ignored because the record and the server may spell a column differently.
    for (const TABLE_FIELD &field : record->GetFieldList()) {
        if (field.name.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool CDataOperation::ReadKinds(Table &table)
{
    // Both reads go through m_recordset one after the other, so its earlier result is lost. The
    // detail table is asked for only when there is one.
    return table.kinds.Read(m_recordset, table.name, table.record)
           && (!table.hasDetail || table.detailKinds.Read(m_recordset, table.detailName, table.desc->detailRecord));
}

// Reads the row, then looks its key up in the table: without a hit the row is inserted, with one
// the user's answer decides whether it is updated. answer is passed by reference so that an "all"
// reply carries over to the table's following rows.
CDataOperation::RowOutcome CDataOperation::ImportRow(Table &table, CXmlDomOpt &document, const XmlNode &row, int &answer)
{
    CTableRecord *record = table.record;
    QStringList nulls;
    if (!ReadRow(table, table.kinds, record, document, row, nulls))
        return RowOutcome::Refused;
    const QString keyValue = record->GetValue(table.key);
    const QString sql = QStringLiteral("select * from %1 where %2=%3").arg(table.name, table.key, SqlQuote(keyValue));
    if (m_recordset->Query(Utf8(sql).constData()) <= 0) {
        // The row and what the record does not write land together.
        CTransactionGuard transaction(m_recordset);
        // The order matters: WriteOthers is an update that finds the row by its key, so the row
        // must have been inserted before, and Commit comes after both.
        if (!transaction.IsOpen() || !record->Insert() || !WriteOthers(table.name, record, table.key, nulls)
            || !transaction.Commit())
            return Refuse(table, ServerRefusal(record));
        return RowOutcome::Written;
    }
    if (answer == OVERWRITE_SKIP_ALL)
        return RowOutcome::Skipped;
    // After a single overwrite the value is still OVERWRITE_ONE, so the next existing row asks
    // again.
    if (answer != OVERWRITE_ALL) {
        CTableRecord *existing = record->CreateNew();
        // The stored row is copied while the select above is still the current result; later
        // statements on the recordset replace it.
        existing->CopyRow();
        existing->m_pRecordset = nullptr;
        // The copy belongs to this block and is deleted right after the answer, so an asker must
        // not keep a reference to it. Without an asker the 0 counts as a skip.
        answer = m_ask ? m_ask(*record, *existing) : 0;
        delete existing;
        // OVERWRITE_SKIP_ALL lands here too and stays in answer, so the following rows return
        // before a question is put.
        if (answer != OVERWRITE_ONE && answer != OVERWRITE_ALL)
            return RowOutcome::Skipped;
    }
    CTransactionGuard transaction(m_recordset);
    const CTableRecord::WriteResult written =
        transaction.IsOpen() ? record->Update() : CTableRecord::WriteResult::Failed;
    // Told apart from Failed so that the log names the real reason and the server is not asked for
    // a refused column.
    if (written == CTableRecord::WriteResult::ChangedElsewhere)
        return Refuse(table, QString::fromUtf8(SystemText::kChangedElsewhere));
    // ServerRefusal is evaluated before the transaction guard is destroyed, so the refused column
    // is fetched before the guard's own clean-up can send anything.
    if (written != CTableRecord::WriteResult::Done || !WriteOthers(table.name, record, table.key, nulls)
        || !transaction.Commit())
        return Refuse(table, ServerRefusal(record));
    return RowOutcome::Written;
}

// The NULLs the record cannot write and the columns it does not list.
bool CDataOperation::WriteOthers(const QString &tableName, CTableRecord *record, const QString &key,
                                 const QStringList &nulls)
{
    // Builds one update from two sources: a NULL for "age" and an undeclared "note" give two
    // assignments joined by a comma, the first "=NULL", the second with its quoted value.
    QStringList assignments;
    for (const QString &column : nulls)
        assignments << SqlQuoteName(column) + QStringLiteral("=NULL");
    const QMap<QString, QString> &undeclared = record->UndeclaredValues();
    for (auto it = undeclared.cbegin(); it != undeclared.cend(); ++it)
        assignments << SqlQuoteName(it.key()) + QLatin1Char('=') + SqlQuote(CTableRecord::StoredForm(it.value()));
    // An update with an empty set list is no valid SQL, and nothing to write counts as success.
    if (assignments.isEmpty())
        return true;
    // The four parts go in through one arg() call, so a "%4" inside a file value stays as it is.
    // The key must already be in the record, since it selects the row.
    return Recordset::Execute(m_recordset, QStringLiteral("update %1 set %2 where %3=%4")
                                               .arg(tableName, assignments.join(QLatin1Char(',')), key,
                                                    SqlQuote(record->GetValue(key))));
}

CDataOperation::RowOutcome CDataOperation::Refuse(Table &table, const QString &reason)
{
    // Rows are counted one by one, but a reason is kept once: three rows failing for the same
    // reason give 3 and a single text.
    ++table.refused;
    if (!table.reasons.contains(reason))
        table.reasons << reason;
    return RowOutcome::Refused;
}

// The column the server refused, by its caption, when it named one.
QString CDataOperation::ServerRefusal(CTableRecord *record)
{
    QString column;
    BusSend<PM_DB_TAKE_REFUSED_COLUMN>(m_busSend, 0, &column);
    if (column.isEmpty())
        return QString::fromUtf8(VarrickText::kServerRefused);
    // FindField may find nothing, as for a column the record does not list; the server's own name
    // is shown then, and likewise when the caption is empty.
    const TABLE_FIELD *field = record->FindField(column);
    return QString::fromUtf8(SystemText::kTooLong) + (field && !field->caption.isEmpty() ? field->caption : column);
}

// Every detail row of the file whose link holds the key is saved; the detail
// record is not cleared between rows, as before.
void CDataOperation::ImportDetails(Table &table, CXmlDomOpt &document, const QString &keyValue)
{
    if (!table.detailList)
        return;
    CTableRecord *detail = table.desc->detailRecord;
    detail->m_pRecordset = m_recordset;
    const QString link = QString::fromUtf8(table.desc->detailLink);
    // The whole detail list is searched again for each written main row: 100 main rows and 500
    // detail rows make 50,000 looks.
    for (int j = 1; j <= document.CountChildren(table.detailList, table.detailName); ++j) {
        const XmlNode row = document.FindChild(table.detailList, table.detailName, j);
        QString linkValue;
        const XmlNode linkNode = document.FindChild(row, link);
        // The link is compared as text, so "007" does not belong to the key "7".
        if (!linkNode || !document.GetText(linkNode, linkValue) || linkValue != keyValue)
            continue;
        // A copy, not a reference, because ReadRow clears the record's own map.
        QMap<QString, QString> previous = *detail->GetValueMap();
        QStringList nulls;
        if (!ReadRow(table, table.detailKinds, detail, document, row, nulls))
            continue;
        // A column missing from this row takes the value of the row before, but one named in nulls
        // does not. If row 1 has "x" in a column and row 2 lacks the element, row 2 is saved with
        // "x"; if row 2 marks it as NULL, it stays out here and WriteOthers sets the NULL.
        for (auto it = previous.cbegin(); it != previous.cend(); ++it) {
            if (!detail->GetValueMap()->contains(it.key()) && !nulls.contains(it.key()))
                detail->SetValue(it.key(), it.value());
        }
        // One transaction per detail row: a refused one leaves the main row and the details saved
        // before it in place, and is counted with the main table's refusals.
        CTransactionGuard transaction(m_recordset);
        const CTableRecord::WriteResult written =
            transaction.IsOpen() ? detail->Save() : CTableRecord::WriteResult::Failed;
        if (written != CTableRecord::WriteResult::Done
            || !WriteOthers(table.detailName, detail, detail->GetKeyName(), nulls) || !transaction.Commit())
            Refuse(table, ServerRefusal(detail));
    }
    detail->m_pRecordset = nullptr;
}

// ---- clean-up ---------------------------------------------------------------

CDataOperation::Result CDataOperation::CleanUp(Table &table, const DATA_RANGE &range)
{
    bool done = true;
    if (table.dated) {
        const QString condition = DateCondition(table, range);
        // Details go first, because the inner select finds them through main rows that must still
        // exist.
        if (table.hasDetail)
            done = ExecuteLogged(QStringLiteral("delete from %1 where %2\tIN (select %3 from %4 where %5)")
                                     .arg(table.detailName, QString::fromUtf8(table.desc->detailLink), table.key,
                                          table.name, condition));
        // If deleting the details failed, the main rows stay, so no details are left without their
        // main row.
        done = done && ExecuteLogged(QStringLiteral("delete from %1 where %2").arg(table.name, condition));
    } else {
        // Without a date condition both tables are emptied completely, in the same order.
        if (table.hasDetail)
            done = ExecuteLogged(QStringLiteral("delete from %1").arg(table.detailName));
        done = done && ExecuteLogged(QStringLiteral("delete from %1").arg(table.name));
    }
    return done ? Result::Success : Result::Failure;
}

bool CDataOperation::ExecuteLogged(const QString &sql)
{
    // Kept in a variable because the log entry below points into its bytes until BusSend has
    // returned.
    const QByteArray statement = Utf8(sql);
    if (!m_recordset->Execute(statement.constData()))
        return false;
    // Reached only after the delete succeeded, so the log holds no statement that failed.
    LOG_RECORD entry{VarrickText::kLogOperDelete, VarrickText::kCaption, nullptr, statement.constData(), 0};
    BusSend<PM_LOG_WRITE>(m_busSend, &entry, 0);
    return true;
}
