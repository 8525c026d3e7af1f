// One appointment item type (a kind of appointment with its length and colour).
// Row class of table booking_item.
#pragma once

#include "tablerecord.h"

// Gives typed access to the columns of one item type row, as text or as int, through the recordset
// held by the base class. The cache builds one such record and reads it again after each
// MoveNext(), so the getters follow the recordset's current row.
class CBookingItemRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("booking_item"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    // The new record is given the same recordset as this one, not one of its own.
    CTableRecord *CreateNew() override { return new CBookingItemRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetName() { return GetText("name"); }
    QString GetTag() { return GetText("tag"); }
    int GetDefLong() { return GetInt("defLong"); }
    int GetColor() { return GetInt("color"); }
    int GetType() { return GetInt("type"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetName(const QString &value) { SetText("name", value); }
    void SetTag(const QString &value) { SetText("tag", value); }
    void SetDefLong(int value) { SetInt("defLong", value); }
    void SetColor(int value) { SetInt("color", value); }
    void SetType(int value) { SetInt("type", value); }
};
