// CRecord: key-value rows of the page.
#include "record.h"

// Keeps each row as one string that SetRecord only appends to and GetRecord scans from the left,
// so setting a key again does not change the value read until the row is emptied.
void CRecord::SetRecord(int i, const QString &key, const QString &value, int)
{
    const QString entry = key + u'$' + value + u'#';
    if (Has(i))
        m_rows[i] += entry;
    else
        m_rows.append(entry);
}

QString CRecord::GetRecord(int i, const QString &key) const
{
    return Has(i) ? GetValueFromKey(m_rows[i], key) : QString();
}

void CRecord::SetRecordEmpty(int i)
{
    if (Has(i))
        m_rows[i].clear();
}

void CRecord::DeleteRecord(int i)
{
    // Later rows move down by one index, whereas SetRecordEmpty keeps the row and its place.
    if (Has(i))
        m_rows.removeAt(i);
}

void CRecord::ClearRecord()
{
    m_rows.clear();
}

void CRecord::ClearRecord(int i)
{
    SetRecordEmpty(i);
}

QString CRecord::GetValueFromKey(const QString &row, const QString &key)
{
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = row.indexOf(u'#', start);
        if (end < 0)
            return QString();   // text after the last "#" is no entry
        // The "$" must lie before this entry's "#", or it belongs to a later entry: in
        // "abc#ID$12#" the first entry is skipped and "ID" gives "12".
        const qsizetype dollar = row.indexOf(u'$', start);
        if (dollar >= 0 && dollar < end
            && QStringView(row).mid(start, dollar - start).compare(key, Qt::CaseInsensitive) == 0)
            return row.mid(dollar + 1, end - dollar - 1);
        start = end + 1;
    }
}
