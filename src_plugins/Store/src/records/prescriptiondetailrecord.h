// One line of a prescription.
// Row class of table prescription_detail.
#pragma once

#include "tablerecord.h"

// Gives typed access to one prescription line: the getters and setters pass a fixed column name to
// the text, integer or decimal helpers inherited from CTableRecord, and the class adds no data of
// its own. The overrides supply the table name, the column list and a fresh row object, so code
// that holds a CTableRecord pointer can work with this table. The column names are plain strings,
// so a misspelled one still compiles.
class CPrescriptionDetailRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("prescription_detail"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    // Uses the inherited constructor to put the new object on the same recordset as this one; no
    // column value is passed along. The object comes from new and leaves as a base pointer.
    CTableRecord *CreateNew() override { return new CPrescriptionDetailRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetPrescription() { return GetText("prescription"); }
    // By its caption this is the ID of the thing the line stands for, not of the line itself.
    QString GetResid() { return GetText("resid"); }
    QString GetName() { return GetText("name"); }
    QString GetUnit() { return GetText("unit"); }
    double GetQuantity() { return GetDouble("quantity"); }
    QString GetSize() { return GetText("size"); }
    // The caption of this column is the brand, not a pack size.
    QString GetPackage() { return GetText("package"); }
    QString GetHowUse() { return GetText("HowUse"); }
    double GetPrice() { return GetDouble("price"); }
    QString GetBatch() { return GetText("batch"); }
    // The expiry date is passed on as text; no date is parsed or checked here.
    QString GetValiddate() { return GetText("validdate"); }
    QString GetSrcBatch() { return GetText("srcBatch"); }
    QString GetProducer() { return GetText("producer"); }
    QString GetRegist() { return GetText("regist"); }
    QString GetLicence() { return GetText("licence"); }
    int GetType() { return GetInt("type"); }
    QString GetUseid() { return GetText("useid"); }
    QString GetSection() { return GetText("section"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetPrescription(const QString &value) { SetText("prescription", value); }
    void SetResid(const QString &value) { SetText("resid", value); }
    void SetName(const QString &value) { SetText("name", value); }
    void SetUnit(const QString &value) { SetText("unit", value); }
    void SetQuantity(double value) { SetDouble("quantity", value); }
    void SetSize(const QString &value) { SetText("size", value); }
    void SetPackage(const QString &value) { SetText("package", value); }
    void SetHowUse(const QString &value) { SetText("HowUse", value); }
    void SetPrice(double value) { SetDouble("price", value); }
    void SetBatch(const QString &value) { SetText("batch", value); }
    void SetValiddate(const QString &value) { SetText("validdate", value); }
    void SetSrcBatch(const QString &value) { SetText("srcBatch", value); }
    void SetProducer(const QString &value) { SetText("producer", value); }
    void SetRegist(const QString &value) { SetText("regist", value); }
    void SetLicence(const QString &value) { SetText("licence", value); }
    void SetType(int value) { SetInt("type", value); }
    void SetUseid(const QString &value) { SetText("useid", value); }
    void SetSection(const QString &value) { SetText("section", value); }
};
