// One row of sms_template: a message template (type 0), an automatic task
// (type above 0) or a settings row (an id of fewer than 3 characters).
#pragma once

#include "tablerecord.h"

struct SMS_TASK;

class CSmsTemplateRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("sms_template"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CSmsTemplateRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    void SetId(const QString &value) { SetText("id", value); }
    void SetName(const QString &value) { SetText("name", value); }
    void SetTextValue(const QString &value) { SetText("text", value); }
    void SetActive(bool value) { SetInt("active", value ? 1 : 0); }
    void SetParameter(const QString &value) { SetText("parameter", value); }
    void SetType(int value) { SetInt("type", value); }
    void SetTime(const QString &value) { SetText("time", value); }
    void SetLastTime(const QString &value) { SetText("lasttime", value); }

    // Every column of the task.
    void SetTask(const SMS_TASK &task);
};
