// One patient picture. Row class of table picture: Path and graph are file
// store keys of the picture and of its drawing; section names the branch a
// row came from (empty for this branch's own).
#pragma once

#include "tablerecord.h"

class CPictureRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("picture"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CPictureRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetOwner() { return GetText("owner"); }
    QString GetDate() { return GetText("date"); }
    QString GetExt() { return GetText("ext"); }
    QString GetType() { return GetText("type"); }
    QString GetNote() { return GetText("note"); }
    QString GetPath() { return GetText("Path"); }
    QString GetGraph() { return GetText("graph"); }
    QString GetSection() { return GetText("section"); }
    // The row with that id read on the bound recordset (LoadStored).
    WriteResult ReadRow(const QString &id)
    {
        SetValue(QStringLiteral("id"), id);
        return LoadStored();
    }
};
