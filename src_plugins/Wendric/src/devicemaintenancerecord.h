// One repair case of the instrument repair register. Row class of table
// device_maintenance: level and state are indexes into fixed lists (-1 none),
// register the user id of whoever saved the row last; dates are
// "yyyy-MM-dd" texts.
#pragma once

#include "tablerecord.h"

#include <QDate>

class CDeviceMaintenanceRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("device_maintenance"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CDeviceMaintenanceRecord(m_pRecordset); }

    // The cases sent for repair within the range, both ends included.
    static QString SelectByDate(const QDate &from, const QDate &to);

    QString GetId() { return GetText("id"); }
    QString GetTitle() { return GetText("title"); }
    QString GetDescription() { return GetText("description"); }
    int GetLevel() { return GetInt("level"); }
    QString GetPrincipal() { return GetText("principal"); }
    QString GetDateSend() { return GetText("date_send"); }
    QString GetDateRegist() { return GetText("date_regist"); }
    QString GetDateFinish() { return GetText("date_finish"); }
    QString GetApprover() { return GetText("approver"); }
    QString GetRegister() { return GetText("register"); }
    QString GetResult() { return GetText("result"); }
    int GetState() { return GetInt("state"); }
    double GetCost() { return GetDouble("cost"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetTitle(const QString &value) { SetText("title", value); }
    void SetDescription(const QString &value) { SetText("description", value); }
    void SetLevel(int value) { SetInt("level", value); }
    void SetPrincipal(const QString &value) { SetText("principal", value); }
    void SetDateSend(const QString &value) { SetText("date_send", value); }
    void SetDateRegist(const QString &value) { SetText("date_regist", value); }
    void SetDateFinish(const QString &value) { SetText("date_finish", value); }
    void SetApprover(const QString &value) { SetText("approver", value); }
    void SetRegister(const QString &value) { SetText("register", value); }
    void SetResult(const QString &value) { SetText("result", value); }
    void SetState(int value) { SetInt("state", value); }
    void SetCost(double value) { SetDouble("cost", value); }
};
