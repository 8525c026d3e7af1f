// One automatic revisit rule: row class of table review_config. revhalf is
// the kind of event it follows (0 a receipt with one of the items named in
// detail, 1 a registration, 2 a receipt, 3 a treatment record, 4 a completed
// plan), revspantime the days until the revisit, revman 1 when the source's
// doctor becomes the reviewer.
#pragma once

#include "tablerecord.h"

class CReviewConfigRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("review_config"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CReviewConfigRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetRevname() { return GetText("revname"); }
    QString GetDetail() { return GetText("detail"); }
    int GetRevcheck() { return GetInt("revcheck"); }
    int GetRevhalf() { return GetInt("revhalf"); }
    int GetRevspantime() { return GetInt("revspantime"); }
    int GetRevman() { return GetInt("revman"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetRevname(const QString &value) { SetText("revname", value); }
    void SetDetail(const QString &value) { SetText("detail", value); }
    void SetRevcheck(int value) { SetInt("revcheck", value); }
    void SetRevhalf(int value) { SetInt("revhalf", value); }
    void SetRevspantime(int value) { SetInt("revspantime", value); }
    void SetRevman(int value) { SetInt("revman", value); }
};
