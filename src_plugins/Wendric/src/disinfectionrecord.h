// One entry of the disinfection register. Row class of table disinfection:
// sort and method are term ids (classes 32 and 33), register the user id of
// whoever saved the row last; dates are "yyyy-MM-dd" texts.
#pragma once

#include "tablerecord.h"

#include <QDate>

class CDisinfectionRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("disinfection"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CDisinfectionRecord(m_pRecordset); }

    // The entries disinfected within the range, both ends included.
    static QString SelectByDate(const QDate &from, const QDate &to);

    QString GetId() { return GetText("id"); }
    QString GetSort() { return GetText("sort"); }
    QString GetMethod() { return GetText("method"); }
    QString GetTitle() { return GetText("title"); }
    QString GetDescription() { return GetText("description"); }
    QString GetDate() { return GetText("date"); }
    QString GetPrincipal() { return GetText("principal"); }
    QString GetDateRegist() { return GetText("date_regist"); }
    QString GetRegister() { return GetText("register"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetSort(const QString &value) { SetText("sort", value); }
    void SetMethod(const QString &value) { SetText("method", value); }
    void SetTitle(const QString &value) { SetText("title", value); }
    void SetDescription(const QString &value) { SetText("description", value); }
    void SetDate(const QString &value) { SetText("date", value); }
    void SetPrincipal(const QString &value) { SetText("principal", value); }
    void SetDateRegist(const QString &value) { SetText("date_regist", value); }
    void SetRegister(const QString &value) { SetText("register", value); }
};
