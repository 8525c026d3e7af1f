// The member card row: holder, plan and the running balances.
#pragma once

#include "tablerecord.h"

// Gives typed access to a member card: who holds it, which plan it follows and what it currently
// holds. Getters and setters go through the base record by column name. The figures kept here
// repeat what the card's operations add up to, so the row and its operations have to change
// together.
class CTessimorbaseRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;
    QString GetTableName() override { return QStringLiteral("tessimorbase"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    // The new record is bound to the same recordset pointer as this one; called on a detached
    // copy, it yields a record without a recordset.
    CTableRecord *CreateNew() override { return new CTessimorbaseRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetPatientId() { return GetText("patientid"); }
    QString GetName() { return GetText("name"); }
    QString GetPhone() { return GetText("phone"); }
    QString GetMembercat() { return GetText("membercat"); }
    QString GetStartDate() { return GetText("startdate"); }
    QString GetCode() { return GetText("code"); }
    QString GetLastDate() { return GetText("lastdate"); }
    // Points are whole numbers, while money, bonus and consumption are doubles.
    int GetNpoints() { return GetInt("npoints"); }
    QString GetEndDate() { return GetText("enddate"); }
    QString GetSection() { return GetText("section"); }
    double GetCurcurrency() { return GetDouble("curcurrency"); }
    double GetConsumeall() { return GetDouble("consumeall"); }
    int GetState() { return GetInt("state"); }
    double GetBonus() { return GetDouble("bonus"); }
    QString GetPassword() { return GetText("password"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetPatientId(const QString &value) { SetText("patientid", value); }
    void SetName(const QString &value) { SetText("name", value); }
    void SetPhone(const QString &value) { SetText("phone", value); }
    void SetMembercat(const QString &value) { SetText("membercat", value); }
    void SetStartDate(const QString &value) { SetText("startdate", value); }
    void SetCode(const QString &value) { SetText("code", value); }
    void SetLastDate(const QString &value) { SetText("lastdate", value); }
    void SetNpoints(int value) { SetInt("npoints", value); }
    void SetEndDate(const QString &value) { SetText("enddate", value); }
    void SetSection(const QString &value) { SetText("section", value); }
    // Changes one of the four figures that CardSchema::SumFigures recomputes from the operations;
    // a stored value that differs from their sum is overwritten by the repair.
    void SetCurcurrency(double value) { SetDouble("curcurrency", value); }
    void SetConsumeall(double value) { SetDouble("consumeall", value); }
    void SetState(int value) { SetInt("state", value); }
    void SetBonus(double value) { SetDouble("bonus", value); }
    void SetPassword(const QString &value) { SetText("password", value); }
};
