// One queued text message: a row of the outbox table notemsg. Reason is left
// out of the dictionary; only the sending station writes it.
#pragma once

#include "tablerecord.h"

class CNoteMsgRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("notemsg"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CNoteMsgRecord(m_pRecordset); }

    void SetID(const QString &value) { CTableRecord::SetText("ID", value); }
    void SetText(const QString &value) { CTableRecord::SetText("Text", value); }
    void SetBox(const QString &value) { CTableRecord::SetText("Box", value); }
    void SetNumber(const QString &value) { CTableRecord::SetText("Number", value); }
    void SetDate(const QString &value) { CTableRecord::SetText("Date", value); }
};
