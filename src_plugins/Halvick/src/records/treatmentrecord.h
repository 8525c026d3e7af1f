// One visit record of a patient: row class of table treatment. The branch
// column is read, never written: rows of this clinic leave it empty.
#pragma once

#include "tablerecord.h"

// Maps one visit row to named accessors, each of which hands a fixed column name to the inherited
// GetText, GetInt, SetText or SetInt. The class stores nothing itself; the values live in
// CTableRecord. A misspelt column name would still compile, so the strings have to be kept equal
// to those in GetFieldList and in the treatment steps of TreatmentSchema. Only isMilkTooth and
// bOrigin are handled as integers, the rest as text.
class CTreatmentRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("treatment"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    // Passes on the recordset pointer of this row, null included; the caller receives a plain
    // pointer from new.
    CTableRecord *CreateNew() override { return new CTreatmentRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetPatient() { return GetText("patient"); }
    QString GetDoctor() { return GetText("doctor"); }
    QString GetAssistDoctor() { return GetText("assist_doctor"); }
    QString GetNurse() { return GetText("nurse"); }
    // The column is eight characters wide, which fits yyyyMMdd; in that form text order is also
    // day order, as a range of days needs.
    QString GetDate() { return GetText("date"); }
    // Both pressures are text columns of ten characters, so a caller that wants to compare them
    // has to convert them first.
    QString GetBP_H() { return GetText("BP_H"); }
    QString GetBP_L() { return GetText("BP_L"); }
    // This text and the next four (ZS, JC, ZD, ZL) may hold tooth tokens such as *18; the upgrade
    // rewrites the older letter codes in exactly these five columns.
    QString GetXBS() { return GetText("XBS"); }
    QString GetZS() { return GetText("ZS"); }
    QString GetJC() { return GetText("JC"); }
    QString GetZD() { return GetText("ZD"); }
    QString GetZL() { return GetText("ZL"); }
    int GetIsMilkTooth() { return GetInt("isMilkTooth"); }
    QString GetPos1() { return GetText("pos1"); }
    QString GetPos2() { return GetText("pos2"); }
    QString GetPos3() { return GetText("pos3"); }
    QString GetPos4() { return GetText("pos4"); }
    QString GetNote() { return GetText("note"); }
    QString GetDocnote() { return GetText("docnote"); }
    // The milk columns are separate from pos1 to pos4 and narrower: 32 characters against 50.
    QString GetMilk1() { return GetText("milk1"); }
    QString GetMilk2() { return GetText("milk2"); }
    QString GetMilk3() { return GetText("milk3"); }
    QString GetMilk4() { return GetText("milk4"); }
    // The column is a bool with default 1, so a row inserted without a value reads as 1 here.
    int GetBOrigin() { return GetInt("bOrigin"); }
    QString GetImage() { return GetText("image"); }
    QString GetImage2() { return GetText("image2"); }
    QString GetImage3() { return GetText("image3"); }
    QString GetIllDate() { return GetText("illdate"); }
    // Began as a 200 character column and becomes a text column in a later step.
    QString GetJWS() { return GetText("JWS"); }
    QString GetFZJC() { return GetText("FZJC"); }
    QString GetType() { return GetText("type"); }
    QString GetCustom() { return GetText("custom"); }
    // Read only: there is no matching setter, and the field list marks the column FIELD_SKIP.
    QString GetSection() { return GetText("section"); }

    // The key of the row, at most 32 characters once the widening step of the table has run.
    void SetId(const QString &value) { SetText("id", value); }
    void SetPatient(const QString &value) { SetText("patient", value); }
    void SetDoctor(const QString &value) { SetText("doctor", value); }
    void SetAssistDoctor(const QString &value) { SetText("assist_doctor", value); }
    void SetNurse(const QString &value) { SetText("nurse", value); }
    void SetDate(const QString &value) { SetText("date", value); }
    void SetBP_H(const QString &value) { SetText("BP_H", value); }
    void SetBP_L(const QString &value) { SetText("BP_L", value); }
    void SetXBS(const QString &value) { SetText("XBS", value); }
    void SetZS(const QString &value) { SetText("ZS", value); }
    void SetJC(const QString &value) { SetText("JC", value); }
    void SetZD(const QString &value) { SetText("ZD", value); }
    void SetZL(const QString &value) { SetText("ZL", value); }
    void SetIsMilkTooth(int value) { SetInt("isMilkTooth", value); }
    void SetPos1(const QString &value) { SetText("pos1", value); }
    void SetPos2(const QString &value) { SetText("pos2", value); }
    void SetPos3(const QString &value) { SetText("pos3", value); }
    void SetPos4(const QString &value) { SetText("pos4", value); }
    void SetNote(const QString &value) { SetText("note", value); }
    void SetDocnote(const QString &value) { SetText("docnote", value); }
    void SetMilk1(const QString &value) { SetText("milk1", value); }
    void SetMilk2(const QString &value) { SetText("milk2", value); }
    void SetMilk3(const QString &value) { SetText("milk3", value); }
    void SetMilk4(const QString &value) { SetText("milk4", value); }
    void SetBOrigin(int value) { SetInt("bOrigin", value); }
    void SetImage(const QString &value) { SetText("image", value); }
    void SetImage2(const QString &value) { SetText("image2", value); }
    void SetImage3(const QString &value) { SetText("image3", value); }
    // Eight characters wide, like the visit date.
    void SetIllDate(const QString &value) { SetText("illdate", value); }
    void SetJWS(const QString &value) { SetText("JWS", value); }
    void SetFZJC(const QString &value) { SetText("FZJC", value); }
    void SetType(const QString &value) { SetText("type", value); }
    void SetCustom(const QString &value) { SetText("custom", value); }
};
