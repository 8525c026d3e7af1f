// The base of every per-table record class. A record holds one row as texts
// in a value map, may be bound to a recordset lent by the database module,
// and builds the plain INSERT, UPDATE, DELETE and "save" statements of its
// table from a class-wide field dictionary.
//
// A record class, one per SQL table:
//
//   class CParameterRecord : public CTableRecord {
//   public:
//       using CTableRecord::CTableRecord;
//       QString GetTableName() override { return QStringLiteral("parameter"); }
//       TABLE_FIELD_LIST &GetFieldList() override
//       {
//           static TABLE_FIELD_LIST fields = BuildFieldList();   // built once, thread-safe
//           return fields;
//       }
//       CTableRecord *CreateNew() override { return new CParameterRecord(m_pRecordset); }
//       QString GetName() { return GetText("name"); }
//       void SetName(const QString &value) { SetText("name", value); }
//   private:
//       static TABLE_FIELD_LIST BuildFieldList()
//       {
//           return {{"id", "ID", FIELD_KEY}, {"name", "参数名称"}};
//       }
//   };
//
// The first dictionary entry is "id" with FIELD_KEY: Save and Delete key on it.
//
// Two desks may hold the same row. A record remembers the values it loaded
// (CopyRow), and Update writes only the columns changed since, on condition
// that each still holds its loaded value:
//
//   switch (record.Update()) {
//   case CTableRecord::WriteResult::Done: ...announce, log...
//   case CTableRecord::WriteResult::ChangedElsewhere: ...tell the user, reload...
//   case CTableRecord::WriteResult::Failed: ...SystemText::kOperationFailed...
//   }
//
// A record never loaded writes every value it holds, as it always did.
#pragma once

#include "bus.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <cstdint>

enum : uint8_t {
    FIELD_KEY = 1,    // part of the row's key
    FIELD_SKIP = 4,   // left out of the generic INSERT and UPDATE
};

struct TABLE_FIELD {
    QString name;        // SQL column name, spelled as in the table
    QString caption;     // shown to users
    uint8_t flags = 0;   // FIELD_KEY, FIELD_SKIP
};
using TABLE_FIELD_LIST = QList<TABLE_FIELD>;

class CTableRecord {
public:
    explicit CTableRecord(IDbRecordset *recordset = nullptr);
    virtual QString GetTableName() = 0;
    virtual TABLE_FIELD_LIST &GetFieldList() = 0;
    virtual CTableRecord *CreateNew() = 0;   // same class, same recordset; caller owns it
    virtual ~CTableRecord();

    QMap<QString, QString> *GetValueMap() { return &m_valueMap; }
    void SetValue(const QString &column, const QString &value);
    // A value as the table now stores it (another desk wrote it, or a
    // statement of one's own did): held and taken as loaded, so a later save
    // neither writes it back nor mistakes it for a change elsewhere.
    void SetStoredValue(const QString &column, const QString &value);
    // The map's text; asking for a column without a value adds it as "".
    QString GetValue(const QString &column);
    QString GetKeyName();   // first FIELD_KEY column, empty when none
    TABLE_FIELD *FindField(const QString &column);   // exact, case-sensitive
    // Changes the dictionary, so every record of the class, for the whole run.
    void SetFieldSkip(const QString &column, bool skip);
    void CopyRow();   // current row of the bound recordset into the map
    void Clear();
    // A column the table has but the dictionary does not list, for a whole
    // row copied in (the data manager's import): Insert writes it with the
    // others, in stored form (a NOT NULL column without a default must be in
    // the row's INSERT); nothing else reads it. Clear drops it.
    void SetUndeclaredValue(const QString &column, const QString &value);
    const QMap<QString, QString> &UndeclaredValues() const { return m_undeclared; }
    // Every column the other record holds, over this one's; the rest kept.
    void CopyValues(CTableRecord *source);

    // A typed value as the record writers store it (apostrophe as back-quote,
    // backslash as slash): every lookup of a stored value by a typed one
    // compares this form.
    static QString StoredForm(QString value);

    // The outcome of a write that another desk may have overtaken.
    enum class WriteResult {
        Done,
        ChangedElsewhere,   // no row matched: changed or deleted at another desk
        Failed,             // the statement failed, or nothing to key on
    };

    // Values are written in their stored form (apostrophe as back-quote,
    // backslash as slash); key values as held, as every WHERE compares them.
    bool Insert();
    // SET the non-key columns changed since the load WHERE all key columns
    // and each written column still holds its loaded value. Once done (and
    // after an Insert) the written values are the loaded ones, so the next
    // save is guarded by them.
    WriteResult Update();
    WriteResult Delete();   // by the first key column; ChangedElsewhere when already gone
    // By all key columns, on condition that each loaded column still holds
    // its loaded value: ChangedElsewhere when changed or already gone.
    WriteResult DeleteUnchanged();
    WriteResult Save();     // Update when a row with the key exists, else Insert
    // Insert for a new row, else Update: the one call of a dialog that makes
    // or changes a row.
    WriteResult Write(bool isNew);

    // The row of the held key values read again into the map and taken as
    // loaded: Done, ChangedElsewhere when it is gone, Failed.
    WriteResult LoadStored();

    // Takes the held values as the ones stored, e.g. after writing them in a
    // statement of one's own; CopyRow and a successful write do it themselves.
    void MarkLoaded();
    // Forgets the loaded values: the next Update writes every held column.
    void ForgetLoaded()
    {
        m_loaded.clear();
        m_writtenColumns.clear();
    }
    // The non-key, non-skipped columns the next Update would write.
    QStringList ChangedColumns();
    // A column's value as loaded, in its stored form; empty when not loaded.
    QString LoadedValue(const QString &column) const { return m_loaded.value(column); }

    // The recordset this record reads through; not owned. Set it to nullptr
    // after CopyRow to keep a snapshot that outlives the recordset.
    IDbRecordset *m_pRecordset = nullptr;

protected:
    // Plumbing of the typed accessors of record classes: a bound record reads
    // the recordset's current row, a detached one its map; setters always
    // write the map.
    QString GetText(const char *column);
    int GetInt(const char *column);         // leading decimal number, else 0
    double GetDouble(const char *column);   // leading number, else 0
    void SetText(const char *column, const QString &value);
    void SetInt(const char *column, int value);
    void SetDouble(const char *column, double value);   // six decimals

private:
    struct WrittenColumns {
        QStringList names;
        QStringList values;
    };
    WrittenColumns CollectColumns(uint8_t excludedFlags);
    QMap<QString, QString> m_undeclared;
    bool IsChanged(const QString &column, const QString &storedValue) const;
    QString LoadedCondition(const QString &column) const;
    QString KeyCondition();
    bool FirstKey(QString &key, QString &value);
    WriteResult RowStillThere(const QString &condition);
    WriteResult RunCounted(const QString &sql);
    WriteResult DeleteWhere(const QString &condition);
    void TakeAsWritten(const QString &column);
    bool LoadedFromOtherRow();

    QMap<QString, QString> m_valueMap;
    // Column -> value as stored when loaded. A column the statement did not
    // select reads "" and so is compared with "" once written.
    QMap<QString, QString> m_loaded;
    // Columns the last CopyRow read as numbers: they compare by value.
    QSet<QString> m_numberColumns;
    // Loaded values this record wrote itself rather than read: the server
    // may spell them otherwise when read.
    QSet<QString> m_writtenColumns;
};
