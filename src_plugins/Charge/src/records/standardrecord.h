// A price-list item of one branch.
// Row class of table standard: one typed getter and setter per column.
#pragma once

#include "tablerecord.h"

// Declares no data members of its own: each accessor hands a column name and a type to
// CTableRecord, which does the reading and writing. The overrides tell the base which table and
// which columns it works on. The column names are plain strings, so a misspelled one still
// compiles; a new column needs its entry in GetFieldList as well as its accessors.
class CStandardRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("standard"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    // The caller owns the returned object. Only the recordset pointer is passed on, so both
    // records work on the same recordset and it must outlive their use of it.
    CTableRecord *CreateNew() override { return new CStandardRecord(m_pRecordset); }

    // The alias when asked for and not empty, else the name.
    QString GetShowName(bool useAlias);
    // Price of a member price level: 0, 1, 2 or 4; 0.0 for any other level.
    double GetPriceByLevel(int level);

    QString GetId() { return GetText("id"); }
    QString GetCategory() { return GetText("category"); }
    QString GetName() { return GetText("name"); }
    QString GetSpell() { return GetText("spell"); }
    QString GetUnit() { return GetText("unit"); }
    double GetPrice() { return GetDouble("price"); }
    int GetCode() { return GetInt("code"); }
    int GetCanedit() { return GetInt("canedit"); }
    // Spelled with a capital N, as in the field list.
    QString GetNo() { return GetText("No"); }
    QString GetIntension() { return GetText("intension"); }
    QString GetState() { return GetText("state"); }
    // The raw column, which may be empty; GetShowName adds the fallback to the name.
    QString GetAlias() { return GetText("alias"); }
    double GetPrice2() { return GetDouble("price2"); }
    double GetPrice3() { return GetDouble("price3"); }
    double GetPrice4() { return GetDouble("price4"); }
    QString GetFinance() { return GetText("finance"); }
    int GetDiscount() { return GetInt("discount"); }
    int GetBStop() { return GetInt("bStop"); }
    QString GetSection() { return GetText("section"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetCategory(const QString &value) { SetText("category", value); }
    void SetName(const QString &value) { SetText("name", value); }
    void SetSpell(const QString &value) { SetText("spell", value); }
    void SetUnit(const QString &value) { SetText("unit", value); }
    // Sets the level 0 price alone; price2, price3 and price4 are independent columns and keep
    // their values.
    void SetPrice(double value) { SetDouble("price", value); }
    void SetCode(int value) { SetInt("code", value); }
    void SetCanedit(int value) { SetInt("canedit", value); }
    void SetNo(const QString &value) { SetText("No", value); }
    void SetIntension(const QString &value) { SetText("intension", value); }
    void SetState(const QString &value) { SetText("state", value); }
    void SetAlias(const QString &value) { SetText("alias", value); }
    void SetPrice2(double value) { SetDouble("price2", value); }
    void SetPrice3(double value) { SetDouble("price3", value); }
    // Read back by GetPriceByLevel(4), not by level 3.
    void SetPrice4(double value) { SetDouble("price4", value); }
    void SetFinance(const QString &value) { SetText("finance", value); }
    void SetDiscount(int value) { SetInt("discount", value); }
    void SetBStop(int value) { SetInt("bStop", value); }
    // Part of the key together with id, so changing it changes which row the record stands for.
    void SetSection(const QString &value) { SetText("section", value); }
};
