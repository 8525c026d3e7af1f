// CRecord: the rows a client hands the page, one per body block. A row is a
// text of entries "key$value#"; keys match without regard to letter case and
// the first entry of a key wins. Keys may not hold "$" or "#", values no "#".
//
//   CRecord rows;
//   rows.SetRecord(0, "ID", "12");      // row 0: ID$12#
//   rows.SetRecord(0, "Name", "张三");  // row 0: ID$12#Name$张三#
//   rows.GetRecord(0, "id");            // "12"
#pragma once

#include <QString>
#include <QStringList>

class CRecord
{
public:
    CRecord() = default;
    virtual ~CRecord() = default;
    CRecord(const CRecord &) = delete;
    CRecord &operator=(const CRecord &) = delete;

    // Appends the entry to row i; an index past the end (or below 0) adds a
    // new row at the end instead, whatever i is.
    void SetRecord(int i, const QString &key, const QString &value, int unused = 0);
    // "" when row i or the key is missing.
    QString GetRecord(int i, const QString &key) const;
    void SetRecordEmpty(int i);
    void DeleteRecord(int i);
    void ClearRecord();
    // Empties row i (the same as SetRecordEmpty).
    void ClearRecord(int i);
    int GetSize() const { return int(m_rows.size()); }
    QString Row(int i) const { return Has(i) ? m_rows[i] : QString(); }

protected:
    static QString GetValueFromKey(const QString &row, const QString &key);

private:
    bool Has(int i) const { return i >= 0 && i < m_rows.size(); }
    QStringList m_rows;
};
