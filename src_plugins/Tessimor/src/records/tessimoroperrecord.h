// One card movement: what it did to money, bonus money and points.
#pragma once

#include "tablerecord.h"

// Holds one movement of a card, linked to it by cardid and, where a charge is involved, to a
// receipt. The amounts sit side by side: operfee for money, operbonus for bonus money, points for
// points and consumefee for the original consumption. Card balances can be rebuilt by summing
// these rows, so altering an existing row alters what the repair writes to the card.
class CTessimoroperRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;
    QString GetTableName() override { return QStringLiteral("tessimoroper"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CTessimoroperRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetCardId() { return GetText("cardid"); }
    // The card number is stored with the movement in addition to the card id, so it can be read
    // without loading the card row.
    QString GetCode() { return GetText("code"); }
    QString GetOperDate() { return GetText("operdate"); }
    QString GetPatientId() { return GetText("patientid"); }
    int GetOperType() { return GetInt("opertype"); }
    double GetOperFee() { return GetDouble("operfee"); }
    int GetPoints() { return GetInt("points"); }
    // The consumption before discount handling is a column of its own and need not equal operfee.
    double GetConsumeFee() { return GetDouble("consumefee"); }
    QString GetNote() { return GetText("note"); }
    double GetOperBonus() { return GetDouble("operbonus"); }
    QString GetReceipt() { return GetText("receipt"); }
    QString GetReceiver() { return GetText("receiver"); }
    QString GetSection() { return GetText("section"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetCardId(const QString &value) { SetText("cardid", value); }
    void SetCode(const QString &value) { SetText("code", value); }
    void SetOperDate(const QString &value) { SetText("operdate", value); }
    void SetPatientId(const QString &value) { SetText("patientid", value); }
    void SetOperType(int value) { SetInt("opertype", value); }
    void SetOperFee(double value) { SetDouble("operfee", value); }
    void SetPoints(int value) { SetInt("points", value); }
    void SetConsumeFee(double value) { SetDouble("consumefee", value); }
    void SetNote(const QString &value) { SetText("note", value); }
    void SetOperBonus(double value) { SetDouble("operbonus", value); }
    void SetReceipt(const QString &value) { SetText("receipt", value); }
    // The salesperson's id can be set but has no getter here, while the receiver's id has both.
    void SetSaleman(const QString &value) { SetText("saleman", value); }
    void SetReceiver(const QString &value) { SetText("receiver", value); }
    // cash, bank and the columns of the charge module's payment methods.
    void SetPayment(const char *column, double value) { SetDouble(column, value); }
};
