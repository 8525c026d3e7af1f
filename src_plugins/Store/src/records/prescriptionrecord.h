// One prescription header.
// Row class of table prescription.
#pragma once

#include "tablerecord.h"

// Reads and writes one prescription header by column name. Patient, doctor and receipt are text
// IDs that point to other rows, while the number and the two marks isPay and isGive go through the
// integer helpers.
class CPrescriptionRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("prescription"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    // Hands out a further header object on the same recordset, created with new.
    CTableRecord *CreateNew() override { return new CPrescriptionRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    // An integer, unlike the numbers of purchase orders and requisitions, which are text.
    int GetNumber() { return GetInt("number"); }
    QString GetPatient() { return GetText("patient"); }
    QString GetDoctor() { return GetText("doctor"); }
    QString GetReceipt() { return GetText("receipt"); }
    QString GetDate() { return GetText("date"); }
    QString GetNote() { return GetText("note"); }
    int GetIsPay() { return GetInt("isPay"); }
    // By its caption this says whether the medicine was collected; payment has its own column,
    // isPay.
    int GetIsGive() { return GetInt("isGive"); }
    QString GetSection() { return GetText("section"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetNumber(int value) { SetInt("number", value); }
    void SetPatient(const QString &value) { SetText("patient", value); }
    void SetDoctor(const QString &value) { SetText("doctor", value); }
    void SetReceipt(const QString &value) { SetText("receipt", value); }
    void SetDate(const QString &value) { SetText("date", value); }
    void SetNote(const QString &value) { SetText("note", value); }
    void SetIsPay(int value) { SetInt("isPay", value); }
    void SetIsGive(int value) { SetInt("isGive", value); }
    void SetSection(const QString &value) { SetText("section", value); }
};
