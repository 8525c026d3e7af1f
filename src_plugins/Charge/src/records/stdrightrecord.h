// One staff member's right to charge one price-list item, with the teeth allowed.
// Row class of table std_right: one typed getter and setter per column.
#pragma once

#include "tablerecord.h"

class CStdRightRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("std_right"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CStdRightRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetWorker() { return GetText("worker"); }
    QString GetStandard() { return GetText("standard"); }
    QString GetVaildpos() { return GetText("vaildpos"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetWorker(const QString &value) { SetText("worker", value); }
    void SetStandard(const QString &value) { SetText("standard", value); }
    void SetVaildpos(const QString &value) { SetText("vaildpos", value); }
};
