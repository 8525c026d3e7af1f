// One appointment.
// Row class of table booking: one typed getter and setter per column it uses
// (the old hour-and-span columns are left out, so records never touch them).
// Summarised by triggers in the writer's own transaction (day_bookings): any
// writer of this table (a new save, the transfer station, a repair) writes it
// with plain INSERT, UPDATE or DELETE, never with the triggers off or TRUNCATE,
// and a column the summaries add up or group by changes only together with
// daybookings.cpp.
#pragma once

#include "tablerecord.h"

class CBookingRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("booking"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CBookingRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetPatient() { return GetText("patient"); }
    QString GetName() { return GetText("name"); }
    QString GetDoctor() { return GetText("doctor"); }
    QString GetDate() { return GetText("date"); }
    QString GetNote() { return GetText("note"); }
    QString GetAim() { return GetText("aim"); }
    QString GetBegin() { return GetText("begin"); }
    QString GetEnd() { return GetText("end"); }
    int GetConfirmed() { return GetInt("confirmed"); }
    QString GetMobile() { return GetText("mobile"); }
    QString GetOperator() { return GetText("operator"); }
    QString GetTimeMark() { return GetText("time_mark"); }
    int GetMissed() { return GetInt("missed"); }
    QString GetSection() { return GetText("section"); }
    int GetState() { return GetInt("state"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetPatient(const QString &value) { SetText("patient", value); }
    void SetName(const QString &value) { SetText("name", value); }
    void SetDoctor(const QString &value) { SetText("doctor", value); }
    void SetDate(const QString &value) { SetText("date", value); }
    void SetNote(const QString &value) { SetText("note", value); }
    void SetAim(const QString &value) { SetText("aim", value); }
    void SetBegin(const QString &value) { SetText("begin", value); }
    void SetEnd(const QString &value) { SetText("end", value); }
    void SetConfirmed(int value) { SetInt("confirmed", value); }
    void SetMobile(const QString &value) { SetText("mobile", value); }
    void SetOperator(const QString &value) { SetText("operator", value); }
    void SetTimeMark(const QString &value) { SetText("time_mark", value); }
    void SetMissed(int value) { SetInt("missed", value); }
    void SetSection(const QString &value) { SetText("section", value); }
    void SetState(int value) { SetInt("state", value); }
};
