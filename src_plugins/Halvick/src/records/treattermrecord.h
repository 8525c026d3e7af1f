// A phrase or a phrase category of the record phrase tree: row class of table treat_term.
#pragma once

#include "tablerecord.h"

// Reads and writes one treat_term row through the inherited accessors, by column name; the class
// adds no storage. Its strings have to match the field list and the table's upgrade steps.
class CTreatTermRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("treat_term"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CTreatTermRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    // Orders the phrases; NextTreatTermCode counts it separately within each class.
    int GetCode() { return GetInt("code"); }
    QString GetName() { return GetText("name"); }
    QString GetSpell() { return GetText("spell"); }
    int GetClass() { return GetInt("class"); }
    QString GetParent() { return GetText("parent"); }
    // The column is added with default -1, so rows older than it read -1, not 0.
    int GetCol() { return GetInt("col"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetCode(int value) { SetInt("code", value); }
    void SetName(const QString &value) { SetText("name", value); }
    void SetSpell(const QString &value) { SetText("spell", value); }
    void SetClass(int value) { SetInt("class", value); }
    void SetParent(const QString &value) { SetText("parent", value); }
    void SetCol(int value) { SetInt("col", value); }
};
