// A ready-made record filed under a phrase category: row class of table template.
#pragma once

#include "tablerecord.h"

// Gives named access to one template row: each getter and setter passes a fixed column name to the
// text or integer accessor inherited from CTableRecord, so the class holds no field of its own.
// Those strings have to match the columns that the template steps of TreatmentSchema create.
// CTreatmentCache keeps such rows after their recordset is gone, with m_pRecordset set to null.
class CTemplateRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("template"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    // The new row gets this row's m_pRecordset, so one made from a cached row has a null recordset
    // too. It comes from new and nothing in this class frees it.
    CTableRecord *CreateNew() override { return new CTemplateRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetName() { return GetText("name"); }
    // Sort position: the cache loads by it and NextTemplateCode counts on from the largest.
    int GetCode() { return GetInt("code"); }
    QString GetSpell() { return GetText("spell"); }
    QString GetP1() { return GetText("p1"); }
    QString GetP2() { return GetText("p2"); }
    QString GetP3() { return GetText("p3"); }
    QString GetP4() { return GetText("p4"); }
    QString GetP5() { return GetText("p5"); }
    QString GetParent() { return GetText("parent"); }
    QString GetXBS() { return GetText("XBS"); }
    QString GetJWS() { return GetText("JWS"); }
    QString GetFZJC() { return GetText("FZJC"); }
    QString GetCustom() { return GetText("custom"); }
    QString GetDocnote() { return GetText("docnote"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetName(const QString &value) { SetText("name", value); }
    void SetCode(int value) { SetInt("code", value); }
    void SetSpell(const QString &value) { SetText("spell", value); }
    void SetP1(const QString &value) { SetText("p1", value); }
    void SetP2(const QString &value) { SetText("p2", value); }
    void SetP3(const QString &value) { SetText("p3", value); }
    void SetP4(const QString &value) { SetText("p4", value); }
    void SetP5(const QString &value) { SetText("p5", value); }
    void SetParent(const QString &value) { SetText("parent", value); }
    void SetXBS(const QString &value) { SetText("XBS", value); }
    void SetJWS(const QString &value) { SetText("JWS", value); }
    void SetFZJC(const QString &value) { SetText("FZJC", value); }
    void SetCustom(const QString &value) { SetText("custom", value); }
    void SetDocnote(const QString &value) { SetText("docnote", value); }
};
