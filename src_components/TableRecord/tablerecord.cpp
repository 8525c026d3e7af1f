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
    for (const TABLE_FIELD &field : GetFieldList())
        m_valueMap.insert(field.name, QString::fromUtf8(m_pRecordset->GetField(field.name.toUtf8().constData())));
}

void CTableRecord::Clear()
{
    m_valueMap.clear();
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
        columns.names.append(field->name);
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
        condition += field.name + QLatin1Char('=') + SqlQuote(m_valueMap.value(field.name));
    }
    return condition;
}

bool CTableRecord::Insert()
{
    if (!m_pRecordset)
        return false;
    const WrittenColumns columns = CollectColumns(FIELD_SKIP);
    if (columns.names.isEmpty())
        return false;
    const QString sql = QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                            .arg(GetTableName(), columns.names.join(QLatin1Char(',')),
                                 columns.values.join(QLatin1Char(',')));
    return m_pRecordset->Execute(sql.toUtf8().constData());
}

bool CTableRecord::Update()
{
    if (!m_pRecordset)
        return false;
    const WrittenColumns columns = CollectColumns(FIELD_SKIP | FIELD_KEY);
    const QString condition = KeyCondition();
    if (columns.names.isEmpty() || condition.isEmpty())
        return false;
    QStringList assignments;
    for (qsizetype i = 0; i < columns.names.size(); ++i)
        assignments.append(columns.names[i] + QLatin1Char('=') + columns.values[i]);
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(GetTableName(), assignments.join(QLatin1Char(',')), condition);
    return m_pRecordset->Execute(sql.toUtf8().constData());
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

bool CTableRecord::Delete()
{
    QString key;
    QString value;
    if (!FirstKey(key, value))
        return false;
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2=%3").arg(GetTableName(), key, SqlQuote(value));
    return m_pRecordset->Execute(sql.toUtf8().constData());
}

bool CTableRecord::Save()
{
    QString key;
    QString value;
    if (!FirstKey(key, value))
        return false;
    const QString sql = QStringLiteral("select %1 from %2 where %1=%3").arg(key, GetTableName(), SqlQuote(value));
    if (m_pRecordset->Query(sql.toUtf8().constData()) > 0)
        return Update();
    return Insert();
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
