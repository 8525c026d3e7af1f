// Promotion uses of one receipt: its plan row and one row per limited item.
#pragma once

#include "tablerecord.h"

// Maps a row that counts discount uses to typed getters and setters, which pass the column name to
// the base record. A row ties receipt, plan, item and card together by their ids. While the record
// is bound, getters read the recordset's current row; a detached one returns what it holds.
class CItemTimesRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;
    QString GetTableName() override { return QStringLiteral("item_times"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CItemTimesRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetItem() { return GetText("item"); }
    // Kept as text here, although the discount item's own span column is read as an int.
    QString GetSpan() { return GetText("span"); }
    int GetTimes() { return GetInt("times"); }
    QString GetCard() { return GetText("card"); }
    QString GetCardCode() { return GetText("cardcode"); }
    QString GetReceipt() { return GetText("receipt"); }
    QString GetPlan() { return GetText("plan"); }
    QString GetOperDate() { return GetText("operdate"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetItem(const QString &value) { SetText("item", value); }
    void SetSpan(const QString &value) { SetText("span", value); }
    void SetTimes(int value) { SetInt("times", value); }
    void SetCard(const QString &value) { SetText("card", value); }
    // The card number is stored beside the card id, so setting one does not fill the other.
    void SetCardCode(const QString &value) { SetText("cardcode", value); }
    void SetReceipt(const QString &value) { SetText("receipt", value); }
    void SetPlan(const QString &value) { SetText("plan", value); }
    void SetOperDate(const QString &value) { SetText("operdate", value); }
};
