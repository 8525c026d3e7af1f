// Statement builders and value access of the record base. Keys and values
// reach SQL only through SqlQuote; column and table names come from the
// class's own dictionary, never from the map's keys alone.
#include "tablerecord.h"

#include "sqlquote.h"

#include <charconv>

namespace {

// The numeric prefix of a text, as atoi/atof read it, but in the C locale
// whatever the process locale is.
QByteArray NumericPrefix(const QString &text)
{
    QByteArray bytes = text.toUtf8().trimmed();
    if (bytes.startsWith('+'))
        bytes.remove(0, 1);
    return bytes;
}

template <typename T>
T ParseLeading(const QString &text)
{
    const QByteArray bytes = NumericPrefix(text);
    T value{};
    const auto result = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    return result.ec == std::errc() ? value : T{};
}

// A plain decimal text ("+007.50", "-0") in one spelling ("7.5", "0"),
// digit by digit, so no precision is lost; empty for any other text.
QString CanonicalDecimal(const QString &text)
{
    QString digits = text.trimmed();
    bool negative = false;
    if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-'))) {
        negative = digits.front() == QLatin1Char('-');
        digits.remove(0, 1);
    }
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? digits : digits.left(point);
    QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return {};
    for (const QString &part : {whole, fraction}) {
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return {};
        }
    }
    while (whole.size() > 1 && whole.front() == QLatin1Char('0'))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    while (!fraction.isEmpty() && fraction.back() == QLatin1Char('0'))
        fraction.chop(1);
    QString canonical = fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction;
    if (negative && canonical != QLatin1String("0"))
        canonical.prepend(QLatin1Char('-'));
    return canonical;
}

// Column names are written in back-quotes: some are reserved words in
// MariaDB (`period`), and a bare one fails the whole statement.
QString QuotedColumn(const QString &column)
{
    return QLatin1Char('`') + column + QLatin1Char('`');
}

} // namespace

// Stored values never carry apostrophes or backslashes: the record writers
// have always turned them into back-quotes and slashes, and readers expect it.
QString CTableRecord::StoredForm(QString value)
{
    value.replace(QLatin1Char('\''), QLatin1Char('`'));
    value.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return value;
}

CTableRecord::CTableRecord(IDbRecordset *recordset)
    : m_pRecordset(recordset)
{
}

CTableRecord::~CTableRecord() = default;

void CTableRecord::SetValue(const QString &column, const QString &value)
{
    m_valueMap.insert(column, value);
}

void CTableRecord::SetStoredValue(const QString &column, const QString &value)
{
    m_valueMap.insert(column, value);
    m_loaded.insert(column, value);
    m_writtenColumns.remove(column);
}

QString CTableRecord::GetValue(const QString &column)
{
    return m_valueMap[column];
}

QString CTableRecord::GetKeyName()
{
    for (const TABLE_FIELD &field : GetFieldList()) {
        if (field.flags & FIELD_KEY)
            return field.name;
    }
    return {};
}

TABLE_FIELD *CTableRecord::FindField(const QString &column)
{
    for (TABLE_FIELD &field : GetFieldList()) {
        if (field.name == column)
            return &field;
    }
    return nullptr;
}

void CTableRecord::SetFieldSkip(const QString &column, bool skip)
{
    if (TABLE_FIELD *field = FindField(column)) {
        if (skip)
            field->flags |= FIELD_SKIP;
        else
            field->flags &= static_cast<uint8_t>(~FIELD_SKIP);
    }
}

void CTableRecord::CopyRow()
{
    if (!m_pRecordset)
        return;
    m_loaded.clear();
    m_numberColumns.clear();
    m_writtenColumns.clear();
    for (const TABLE_FIELD &field : GetFieldList()) {
        const QByteArray name = field.name.toUtf8();
        const QString value = QString::fromUtf8(m_pRecordset->GetField(name.constData()));
        m_valueMap.insert(field.name, value);
        m_loaded.insert(field.name, value);
        if (m_pRecordset->IsNumberField(name.constData()))
            m_numberColumns.insert(field.name);
    }
}

void CTableRecord::Clear()
{
    m_valueMap.clear();
    m_undeclared.clear();
    m_loaded.clear();
    m_numberColumns.clear();
    m_writtenColumns.clear();
}

void CTableRecord::MarkLoaded()
{
    m_loaded.clear();
    m_writtenColumns.clear();
    for (auto it = m_valueMap.cbegin(); it != m_valueMap.cend(); ++it) {
        const TABLE_FIELD *field = FindField(it.key());
        if (field)
            m_loaded.insert(field->name, (field->flags & FIELD_KEY) ? it.value() : StoredForm(it.value()));
    }
}

void CTableRecord::SetUndeclaredValue(const QString &column, const QString &value)
{
    m_undeclared.insert(column, value);
}

void CTableRecord::CopyValues(CTableRecord *source)
{
    if (!source)
        return;
    for (auto it = source->m_valueMap.cbegin(); it != source->m_valueMap.cend(); ++it)
        m_valueMap.insert(it.key(), it.value());
}

CTableRecord::WrittenColumns CTableRecord::CollectColumns(uint8_t excludedFlags)
{
    WrittenColumns columns;
    for (auto it = m_valueMap.cbegin(); it != m_valueMap.cend(); ++it) {
        const TABLE_FIELD *field = FindField(it.key());
        if (!field || (field->flags & excludedFlags))
            continue;
        columns.names.append(QuotedColumn(field->name));
        // Keys are written as held, as every WHERE compares them; only other
        // values take the stored form.
        const bool key = field->flags & FIELD_KEY;
        columns.values.append(SqlQuote(key ? it.value() : StoredForm(it.value())));
    }
    return columns;
}

// "a='1'and b='2'": key values compare as held, without the stored-form rewriting.
QString CTableRecord::KeyCondition()
{
    QString condition;
    for (const TABLE_FIELD &field : GetFieldList()) {
        if (!(field.flags & FIELD_KEY))
            continue;
        if (!condition.isEmpty())
            condition += QLatin1String("and ");
        condition += QuotedColumn(field.name) + QLatin1Char('=') + SqlQuote(m_valueMap.value(field.name));
    }
    return condition;
}

bool CTableRecord::Insert()
{
    if (!m_pRecordset)
        return false;
    WrittenColumns columns = CollectColumns(FIELD_SKIP);
    if (columns.names.isEmpty())
        return false;
    for (auto it = m_undeclared.cbegin(); it != m_undeclared.cend(); ++it) {
        columns.names.append(QuotedColumn(it.key()));
        columns.values.append(SqlQuote(StoredForm(it.value())));
    }
    const QString sql = QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                            .arg(GetTableName(), columns.names.join(QLatin1Char(',')),
                                 columns.values.join(QLatin1Char(',')));
    if (!m_pRecordset->Execute(sql.toUtf8().constData()))
        return false;
    // The new row is the loaded one: a later save of this record is guarded
    // by what it wrote.
    m_loaded.clear();
    m_numberColumns.clear();
    m_writtenColumns.clear();
    for (auto it = m_valueMap.cbegin(); it != m_valueMap.cend(); ++it) {
        const TABLE_FIELD *field = FindField(it.key());
        if (!field || (field->flags & FIELD_SKIP))
            continue;
        if (field->flags & FIELD_KEY)
            m_loaded.insert(field->name, it.value());
        else
            TakeAsWritten(field->name);
    }
    return true;
}

void CTableRecord::TakeAsWritten(const QString &column)
{
    m_loaded.insert(column, StoredForm(m_valueMap.value(column)));
    m_writtenColumns.insert(column);
}

QStringList CTableRecord::ChangedColumns()
{
    QStringList columns;
    for (auto it = m_valueMap.cbegin(); it != m_valueMap.cend(); ++it) {
        const TABLE_FIELD *field = FindField(it.key());
        if (field && !(field->flags & (FIELD_KEY | FIELD_SKIP)) && IsChanged(field->name, StoredForm(it.value())))
            columns << field->name;
    }
    return columns;
}

// A value equal to the loaded one is no change. Texts compare as written
// ("007" is not "7" in a text column); only a column the server sent as a
// number compares by its decimal value ("2.500000" against "2.5").
bool CTableRecord::IsChanged(const QString &column, const QString &storedValue) const
{
    const auto loaded = m_loaded.constFind(column);
    if (loaded == m_loaded.cend())
        return true;
    if (*loaded == storedValue)
        return false;
    if (!m_numberColumns.contains(column))
        return true;
    const QString loadedNumber = CanonicalDecimal(*loaded);
    return loadedNumber.isEmpty() || loadedNumber != CanonicalDecimal(storedValue);
}

// The column still holds the text it was loaded with. Compared as the text
// the server sends for it, so numbers, dates and NULL ("") compare alike
// whatever the column's type, and no conversion can fail in strict mode.
QString CTableRecord::LoadedCondition(const QString &column) const
{
    const QString text = QStringLiteral("COALESCE(CAST(%1 AS CHAR),'')").arg(QuotedColumn(column));
    const QString loaded = SqlQuote(m_loaded.value(column));
    if (!m_writtenColumns.contains(column))
        return QStringLiteral("%1=BINARY %2").arg(text, loaded);
    // A value this record wrote itself may read back in another spelling
    // (decimal places, a date's time of day, a CHAR without its trailing
    // blanks): it compares by the column's type, accepted by the server when
    // written; a text with letters must still match letter for letter.
    return QStringLiteral("(%1 IN (BINARY %2, BINARY RTRIM(%2)) or (%3=%2 and lower(%1)=BINARY upper(%1)))")
        .arg(text, loaded, QuotedColumn(column));
}

// With nothing to change, the row must still be there for the save to count;
// a statement that keeps the recordset's current result asks it.
CTableRecord::WriteResult CTableRecord::RowStillThere(const QString &condition)
{
    const QString key = QuotedColumn(GetKeyName());
    const QString sql = QStringLiteral("UPDATE %1 SET %2=%2 WHERE %3").arg(GetTableName(), key, condition);
    return RunCounted(sql);
}

// A statement that must match a row: none matched is a change elsewhere.
CTableRecord::WriteResult CTableRecord::RunCounted(const QString &sql)
{
    if (!m_pRecordset->Execute(sql.toUtf8().constData()))
        return WriteResult::Failed;
    return m_pRecordset->GetAffectedRows() > 0 ? WriteResult::Done : WriteResult::ChangedElsewhere;
}

CTableRecord::WriteResult CTableRecord::Update()
{
    if (!m_pRecordset)
        return WriteResult::Failed;
    const QString keys = KeyCondition();
    if (keys.isEmpty())
        return WriteResult::Failed;
    // Values loaded from another row (the record was given another key since)
    // guard nothing here: the row is written as by a record never loaded.
    const bool otherRow = LoadedFromOtherRow();
    QStringList assignments;
    QStringList conditions{keys};
    QStringList written;
    for (auto it = m_valueMap.cbegin(); it != m_valueMap.cend(); ++it) {
        const TABLE_FIELD *field = FindField(it.key());
        if (!field || (field->flags & (FIELD_SKIP | FIELD_KEY)))
            continue;
        const QString stored = StoredForm(it.value());
        if (!otherRow && !IsChanged(field->name, stored))
            continue;
        assignments.append(QuotedColumn(field->name) + QLatin1Char('=') + SqlQuote(stored));
        if (!otherRow && m_loaded.contains(field->name))
            conditions.append(LoadedCondition(field->name));
        written.append(field->name);
    }
    if (assignments.isEmpty())
        return RowStillThere(keys);
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(GetTableName(), assignments.join(QLatin1Char(',')), conditions.join(QLatin1String("and ")));
    const WriteResult result = RunCounted(sql);
    if (result != WriteResult::Done)
        return result;
    // What was written is what the next save must find there.
    for (const QString &column : written)
        TakeAsWritten(column);
    return WriteResult::Done;
}

bool CTableRecord::LoadedFromOtherRow()
{
    for (const TABLE_FIELD &field : GetFieldList()) {
        if (!(field.flags & FIELD_KEY))
            continue;
        const auto loaded = m_loaded.constFind(field.name);
        if (loaded != m_loaded.cend() && *loaded != m_valueMap.value(field.name))
            return true;
    }
    return false;
}

// Delete and Save need the first key column and a value for it.
bool CTableRecord::FirstKey(QString &key, QString &value)
{
    if (!m_pRecordset)
        return false;
    key = GetKeyName();
    if (key.isEmpty())
        return false;
    value = GetValue(key);
    return !value.isEmpty();
}

CTableRecord::WriteResult CTableRecord::Delete()
{
    QString key;
    QString value;
    if (!FirstKey(key, value))
        return WriteResult::Failed;
    return DeleteWhere(QuotedColumn(key) + QLatin1Char('=') + SqlQuote(value));
}

CTableRecord::WriteResult CTableRecord::DeleteWhere(const QString &condition)
{
    const WriteResult result = RunCounted(QStringLiteral("DELETE FROM %1 WHERE %2").arg(GetTableName(), condition));
    if (result == WriteResult::Done) {
        m_loaded.clear();
        m_writtenColumns.clear();
    }
    return result;
}

CTableRecord::WriteResult CTableRecord::LoadStored()
{
    if (!m_pRecordset)
        return WriteResult::Failed;
    const QString keys = KeyCondition();
    if (keys.isEmpty())
        return WriteResult::Failed;
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2").arg(GetTableName(), keys);
    const int found = m_pRecordset->Query(sql.toUtf8().constData());
    if (found < 0)
        return WriteResult::Failed;
    if (found == 0)
        return WriteResult::ChangedElsewhere;
    CopyRow();
    return WriteResult::Done;
}

CTableRecord::WriteResult CTableRecord::DeleteUnchanged()
{
    if (!m_pRecordset)
        return WriteResult::Failed;
    const QString keys = KeyCondition();
    if (keys.isEmpty())
        return WriteResult::Failed;
    QStringList conditions{keys};
    for (const TABLE_FIELD &field : GetFieldList()) {
        if (!(field.flags & (FIELD_KEY | FIELD_SKIP)) && m_loaded.contains(field.name))
            conditions.append(LoadedCondition(field.name));
    }
    return DeleteWhere(conditions.join(QLatin1String(" and ")));
}

CTableRecord::WriteResult CTableRecord::Write(bool isNew)
{
    if (!isNew)
        return Update();
    return Insert() ? WriteResult::Done : WriteResult::Failed;
}

CTableRecord::WriteResult CTableRecord::Save()
{
    QString key;
    QString value;
    if (!FirstKey(key, value))
        return WriteResult::Failed;
    const QString sql = QStringLiteral("select %1 from %2 where %1=%3").arg(QuotedColumn(key), GetTableName(), SqlQuote(value));
    if (m_pRecordset->Query(sql.toUtf8().constData()) > 0)
        return Update();
    // A loaded row that is gone was deleted at another desk: never made anew.
    if (!m_loaded.isEmpty() && m_loaded.value(key) == value)
        return WriteResult::ChangedElsewhere;
    return Write(true);
}

QString CTableRecord::GetText(const char *column)
{
    if (m_pRecordset)
        return QString::fromUtf8(m_pRecordset->GetField(column));
    return m_valueMap[QString::fromUtf8(column)];
}

int CTableRecord::GetInt(const char *column)
{
    return ParseLeading<int>(GetText(column));
}

double CTableRecord::GetDouble(const char *column)
{
    return ParseLeading<double>(GetText(column));
}

void CTableRecord::SetText(const char *column, const QString &value)
{
    m_valueMap.insert(QString::fromUtf8(column), value);
}

void CTableRecord::SetInt(const char *column, int value)
{
    SetText(column, QString::number(value));
}

void CTableRecord::SetDouble(const char *column, double value)
{
    SetText(column, QString::asprintf("%f", value));
}
