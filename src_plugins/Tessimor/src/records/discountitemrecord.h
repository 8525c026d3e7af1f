// A special discount of a plan: one charge item or one top charge category.
#pragma once

#include "tablerecord.h"

// Reads one row of a plan's special discounts through typed getters keyed by the column names of
// the field list. It has no setters of its own, so code using it treats the row as given.
class CDiscountItemRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;
    // The table name carries an underscore that the class name lacks.
    QString GetTableName() override { return QStringLiteral("discount_item"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CDiscountItemRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    int GetType() { return GetInt("type"); }
    QString GetItem() { return GetText("item"); }
    QString GetItemId() { return GetText("itemid"); }
    int GetTimes() { return GetInt("times"); }
    int GetSpan() { return GetInt("span"); }
    int GetRadio() { return GetInt("radio"); }
    double GetSum() { return GetDouble("sum"); }
    QString GetPlan() { return GetText("plan"); }
};
