// One duty schedule entry: on- or off-duty time, weekly or dated, for every
// doctor or one.
// Row class of table schedule.
#pragma once

#include "tablerecord.h"

// Gives typed access to the columns of one schedule row through the recordset held by the base
// class. Each getter and setter names its column by a string, which has to stay in step with the
// field list and the table definition.
class CScheduleRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("schedule"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    // The new record works on the same recordset as this one.
    CTableRecord *CreateNew() override { return new CScheduleRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    int GetType() { return GetInt("type"); }
    int GetDayofweek() { return GetInt("dayofweek"); }
    QString GetBegin() { return GetText("begin"); }
    QString GetEnd() { return GetText("end"); }
    QString GetWorker() { return GetText("worker"); }
    int GetValid() { return GetInt("valid"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetType(int value) { SetInt("type", value); }
    void SetDayofweek(int value) { SetInt("dayofweek", value); }
    // The begin and end columns are char(19), so times pass through here as text, unparsed and
    // unchecked.
    void SetBegin(const QString &value) { SetText("begin", value); }
    void SetEnd(const QString &value) { SetText("end", value); }
    void SetWorker(const QString &value) { SetText("worker", value); }
    void SetValid(int value) { SetInt("valid", value); }
};
