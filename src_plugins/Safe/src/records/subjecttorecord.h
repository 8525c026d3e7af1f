// A user's membership in a role (table _safe_subjectto); only the table
// registry's prototype: the module itself uses statements.
#pragma once

#include "tablerecord.h"

class CSubjectToRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("_safe_subjectto"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CSubjectToRecord(m_pRecordset); }
};
