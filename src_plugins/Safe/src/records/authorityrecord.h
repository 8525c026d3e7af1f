// A right held by a role (table _safe_authority); only the table registry's
// prototype: the module itself reads and writes the table with statements.
#pragma once

#include "tablerecord.h"

class CAuthorityRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("_safe_authority"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CAuthorityRecord(m_pRecordset); }
};
