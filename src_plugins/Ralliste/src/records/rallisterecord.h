// One row of the transfer queue (table Ralliste): a changed record (appId)
// and its event code (token) still to reach the other side of the chain.
#pragma once

#include "tablerecord.h"

class CRallisteRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("Ralliste"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CRallisteRecord(m_pRecordset); }
};
