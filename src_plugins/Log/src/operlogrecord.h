// A row of table operlog, the audit trail of every change users make to
// clinic data; also the prototype the table registry holds for the table.
#pragma once

#include "tablerecord.h"

class COperlogRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("operlog"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new COperlogRecord(m_pRecordset); }

    QString GetDate() { return GetText("date"); }
    QString GetClient() { return GetText("client"); }
    QString GetOper() { return GetText("oper"); }
    QString GetObj() { return GetText("obj"); }
    QString GetNote() { return GetText("note"); }

    void SetDate(const QString &value) { SetText("date", value); }
    void SetClient(const QString &value) { SetText("client", value); }
    void SetOper(const QString &value) { SetText("oper", value); }
    void SetObj(const QString &value) { SetText("obj", value); }
    void SetObjId(const QString &value) { SetText("obj_id", value); }
    void SetNote(const QString &value) { SetText("note", value); }
    void SetDomain(const QString &value) { SetText("domain", value); }
    void SetToken(int value) { SetInt("token", value); }
};
