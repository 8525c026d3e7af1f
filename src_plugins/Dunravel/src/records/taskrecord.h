// One lab order (table task). cost, the stage columns, the settlement
// columns and section are written only by the statements that own them, so
// the generic INSERT and UPDATE leave them out.
#pragma once

#include "tablerecord.h"

class CTaskRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("task"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CTaskRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetPatient() { return GetText("patient"); }
    QString GetPatName() { return GetText("patName"); }
    QString GetDoctor() { return GetText("doctor"); }
    QString GetPlant() { return GetText("plant"); }
    QString GetType() { return GetText("type"); }
    QString GetCategory() { return GetText("category"); }
    QString GetPos() { return GetText("pos"); }
    QString GetImages() { return GetText("images"); }
    QString GetOtherItems() { return GetText("otherItems"); }
    double GetQuantity() { return GetDouble("quantity"); }
    double GetCost() { return GetDouble("cost"); }
    int GetClearState() { return GetInt("clearState"); }
    QString GetSection() { return GetText("section"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetPatient(const QString &value) { SetText("patient", value); }
    void SetPatName(const QString &value) { SetText("patName", value); }
    void SetDoctor(const QString &value) { SetText("doctor", value); }
    void SetPlant(const QString &value) { SetText("plant", value); }
    void SetType(const QString &value) { SetText("type", value); }
    void SetCategory(const QString &value) { SetText("category", value); }
    void SetPos(const QString &value) { SetText("pos", value); }
    void SetQuantity(double value) { SetDouble("quantity", value); }
    void SetOtherItems(const QString &value) { SetText("otherItems", value); }

    // The number an automatically numbered order gets from its serial.
    static QString AutoNumber(int serial);
    // The number a list shows: the order's own, else the automatic form of
    // its serial, so an order saved without one is still told apart.
    static QString ShownNumber(const QString &jgsid, const QString &serial);
};
