// A row of table worker: one employee of the clinic or clinic chain. The
// busy columns (time_mark, state) and the display order (sequence) are left
// out of the generic statements; only their own writers set them.
#pragma once

#include "bus.h"
#include "tablerecord.h"

#include <QByteArray>

class CWorkerRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("worker"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CWorkerRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    void SetId(const QString &value) { SetText("id", value); }
    QString GetName() { return GetText("name"); }
    void SetName(const QString &value) { SetText("name", value); }
    QString GetNo() { return GetText("no"); }
    void SetNo(const QString &value) { SetText("no", value); }
    QString GetSex() { return GetText("sex"); }
    void SetSex(const QString &value) { SetText("sex", value); }
    int GetSort() { return GetInt("sort"); }
    void SetSort(int value) { SetInt("sort", value); }
    int GetActive() { return GetInt("bActive"); }
    void SetActive(int value) { SetInt("bActive", value); }
    QString GetBranch() { return GetText("branch"); }
    void SetBranch(const QString &value) { SetText("branch", value); }
    QString GetMobile() { return GetText("mobile"); }
    void SetMobile(const QString &value) { SetText("mobile", value); }
    QString GetPhone() { return GetText("phone"); }
    void SetPhone(const QString &value) { SetText("phone", value); }
    QString GetSection() { return GetText("section"); }
    void SetSection(const QString &value) { SetText("section", value); }
    QString GetBirthday() { return GetText("birthday"); }
    void SetBirthday(const QString &value) { SetText("birthday", value); }
    QString GetOrigin() { return GetText("origin"); }
    void SetOrigin(const QString &value) { SetText("origin", value); }
    int GetType() { return GetInt("type"); }
    void SetType(int value) { SetInt("type", value); }
    QString GetPosition() { return GetText("position"); }
    void SetPosition(const QString &value) { SetText("position", value); }
    QString GetPID() { return GetText("PID"); }
    void SetPID(const QString &value) { SetText("PID", value); }
    QString GetEducation() { return GetText("education"); }
    void SetEducation(const QString &value) { SetText("education", value); }
    QString GetCollege() { return GetText("college"); }
    void SetCollege(const QString &value) { SetText("college", value); }
    QString GetAddress() { return GetText("address"); }
    void SetAddress(const QString &value) { SetText("address", value); }
    QString GetZip() { return GetText("zip"); }
    void SetZip(const QString &value) { SetText("zip", value); }
    QString GetEmail() { return GetText("email"); }
    void SetEmail(const QString &value) { SetText("email", value); }
    QString GetNote() { return GetText("note"); }
    void SetNote(const QString &value) { SetText("note", value); }
    QString GetDateCome() { return GetText("date_come"); }
    void SetDateCome(const QString &value) { SetText("date_come", value); }

    // Each borrows a recordset of its own; false without one too.
    // The stored row with that id, detached.
    bool Read(PFN_BUS_SEND busSend, const QString &id);
    // Inserts (isNew) or updates the columns changed since the row was read,
    // on condition they still hold what was read; a new worker goes last in
    // the display order. Failed without a connection too.
    WriteResult Store(PFN_BUS_SEND busSend, bool isNew);
    bool DeleteRow(PFN_BUS_SEND busSend);
    // The worker's department, on condition it is still the one shown
    // (ChangedElsewhere when it is not or the worker is gone).
    static WriteResult SetBranch(PFN_BUS_SEND busSend, const QString &id, const QString &shownBranch,
                                 const QString &branch);
    // The rows a branch keeps of table worker: its own and the shared ones.
    static QByteArray BranchRowsQuery(const QString &domainId);
};
