// One row of table patlog: one registration (visit) of a patient.
// Summarised by triggers in the writer's own transaction (day_visits, DayVisits
// in TableRecord): any writer of this table (a new save, the transfer station,
// a repair) writes it with plain INSERT, UPDATE or DELETE, never with the
// triggers off or TRUNCATE, and a column the summaries add up or group by
// changes only together with dayvisits.cpp.
#pragma once

#include "tablerecord.h"

class CPatlogRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;
    QString GetTableName() override { return QStringLiteral("patlog"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CPatlogRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetPatient() { return GetText("patient"); }
    QString GetDoctor() { return GetText("doctor"); }
    QString GetAim() { return GetText("aim"); }
    QString GetFavorit() { return GetText("favorit"); }
    int GetBOrigin() { return GetInt("bOrigin"); }
    QString GetStartPatient() { return GetText("start_patient"); }
    QString GetEndPatient() { return GetText("end_patient"); }
    QString GetStartDoctor() { return GetText("start_doctor"); }
    QString GetEndDoctor() { return GetText("end_doctor"); }
    double GetTimeWait() { return GetDouble("time_wait"); }
    int GetFeeType() { return GetInt("feeType"); }
    int GetState() { return GetInt("state"); }
    int GetType() { return GetInt("type"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetPatient(const QString &value) { SetText("patient", value); }
    void SetDoctor(const QString &value) { SetText("doctor", value); }
    void SetAim(const QString &value) { SetText("aim", value); }
    void SetFavorit(const QString &value) { SetText("favorit", value); }
    void SetBOrigin(int value) { SetInt("bOrigin", value); }
    void SetStartPatient(const QString &value) { SetText("start_patient", value); }
    void SetEndPatient(const QString &value) { SetText("end_patient", value); }
    void SetTimeWait(double value) { SetDouble("time_wait", value); }
    void SetFeeType(int value) { SetInt("feeType", value); }

    // The registration's row made current; false when there is none.
    bool QueryById(const QString &id);
};
