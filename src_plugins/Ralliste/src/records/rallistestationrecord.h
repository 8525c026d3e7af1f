// One running transfer station of this site (table RallisteStation): its
// run's id, its workstation and when it last said it runs.
#pragma once

#include "tablerecord.h"

class CRallisteStationRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("RallisteStation"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CRallisteStationRecord(m_pRecordset); }
};
