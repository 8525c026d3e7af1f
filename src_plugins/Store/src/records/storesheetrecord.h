// One stock document, the header of its ledger lines.
// Row class of table store_sheet.
#pragma once

#include "tablerecord.h"

// Gives typed access to one store_sheet row: the accessors hand a column name to the base class,
// which holds the values, and GetFieldList tells the base which columns there are. A new column
// needs a step in storeschema.cpp, an entry in the dictionary and accessors here, all with the
// same name.
class CStoreSheetRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("store_sheet"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CStoreSheetRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    // The table's CREATE statement makes number an auto_increment key, so the database assigns it
    // on insert; the dictionary marks it FIELD_SKIP, unlike the other columns. The id, a text, is
    // the column marked FIELD_KEY.
    int GetNumber() { return GetInt("number"); }
    QString GetSerial() { return GetText("serial"); }
    QString GetReceiver() { return GetText("receiver"); }
    QString GetDate() { return GetText("date"); }
    QString GetNote() { return GetText("note"); }
    QString GetOperator() { return GetText("operator"); }
    int GetType() { return GetInt("type"); }
    QString GetProvider() { return GetText("provider"); }
    double GetTotal() { return GetDouble("total"); }
    QString GetPatient() { return GetText("patient"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetNumber(int value) { SetInt("number", value); }
    void SetSerial(const QString &value) { SetText("serial", value); }
    void SetReceiver(const QString &value) { SetText("receiver", value); }
    void SetDate(const QString &value) { SetText("date", value); }
    void SetNote(const QString &value) { SetText("note", value); }
    void SetOperator(const QString &value) { SetText("operator", value); }
    void SetType(int value) { SetInt("type", value); }
    void SetProvider(const QString &value) { SetText("provider", value); }
    void SetTotal(double value) { SetDouble("total", value); }
    void SetPatient(const QString &value) { SetText("patient", value); }
};
