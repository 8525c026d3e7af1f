// One picture file this site holds as a copy of another store's (table
// RallisteFile): which way it was copied, its key there and its copy's.
#pragma once

#include "tablerecord.h"

class CRallisteFileRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("RallisteFile"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CRallisteFileRecord(m_pRecordset); }
};
