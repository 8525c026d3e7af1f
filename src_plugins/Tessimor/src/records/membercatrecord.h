// A plan: a member-card type (type 10) or a promotion (type 11).
#pragma once

#include "tablerecord.h"

// Presents one plan row, with type telling card types from promotions that share the table. The
// column name links a getter or setter to its entry in the field list. Start, end, rounding and
// the maximum discount can be read here but have no setter.
class CMembercatRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;
    QString GetTableName() override { return QStringLiteral("membercat"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CMembercatRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetCatName() { return GetText("catname"); }
    double GetPointRatio() { return GetDouble("pointRatio"); }
    double GetFeeRatio() { return GetDouble("feeratio"); }
    int GetType() { return GetInt("type"); }
    QString GetStart() { return GetText("start"); }
    QString GetEnd() { return GetText("end"); }
    int GetTimes() { return GetInt("times"); }
    int GetUsedTimes() { return GetInt("used_times"); }
    int GetBRound() { return GetInt("bRound"); }
    double GetMax() { return GetDouble("max"); }
    // An int used as a flag: the card search lists a card type when this is not 0.
    int GetBActive() { return GetInt("bActive"); }
    int GetBEdit() { return GetInt("bEdit"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetCatName(const QString &value) { SetText("catname", value); }
    void SetPointRatio(double value) { SetDouble("pointRatio", value); }
    void SetFeeRatio(double value) { SetDouble("feeratio", value); }
    void SetType(int value) { SetInt("type", value); }
    void SetTimes(int value) { SetInt("times", value); }
    // Sets the value in this record only; the field list marks the column FIELD_SKIP because the
    // stored count changes by relative statements.
    void SetUsedTimes(int value) { SetInt("used_times", value); }
    void SetBActive(int value) { SetInt("bActive", value); }
    void SetBEdit(int value) { SetInt("bEdit", value); }
};
