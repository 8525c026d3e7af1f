// One revisit: row class of table review. contentment is the state (0-2 done
// with that satisfaction, 3 unreachable, 4 or -1 open, 5 given up), firstvisit
// the kind of the source record in treatment_id (-1 none, 0 and 2 receipt,
// 1 registration, 3 treatment record, 4 treatment plan). A non-empty section
// marks a row of another branch; this module never writes it.
#pragma once

#include "tablerecord.h"

class CReviewRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    // The state of a revisit planned and not yet made.
    static constexpr int kOpenState = 4;
    // Not yet made (4 or -1): its plan may still change.
    bool IsOpen() { return GetContentment() == kOpenState || GetContentment() == -1; }

    QString GetTableName() override { return QStringLiteral("review"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CReviewRecord(m_pRecordset); }

    // The conditions on contentment of a done and of an open revisit.
    static QString DoneCondition() { return QStringLiteral("(contentment >= 0 and contentment <= 2)"); }
    static QString OpenCondition() { return QStringLiteral("(contentment < 0 or contentment > 2)"); }
    // The condition of IsOpen: a revisit not yet made at all, which a change
    // of its source may still delete.
    static QString PlannedCondition() { return QStringLiteral("(contentment=4 or contentment=-1)"); }

    QString GetId() { return GetText("id"); }
    QString GetReviewer() { return GetText("reviewer"); }
    QString GetReviewDate() { return GetText("review_date"); }
    QString GetPatient() { return GetText("patient"); }
    QString GetTreatmentDate() { return GetText("treatment_date"); }
    QString GetDoctor() { return GetText("doctor"); }
    int GetContentment() { return GetInt("contentment"); }
    QString GetReason() { return GetText("reason"); }
    QString GetTreatmentId() { return GetText("treatment_id"); }
    QString GetRevname() { return GetText("revname"); }
    int GetFirstvisit() { return GetInt("firstvisit"); }
    QString GetNote() { return GetText("note"); }
    QString GetVisitcon() { return GetText("visitcon"); }
    QString GetSection() { return GetText("section"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetReviewer(const QString &value) { SetText("reviewer", value); }
    void SetReviewDate(const QString &value) { SetText("review_date", value); }
    void SetPatient(const QString &value) { SetText("patient", value); }
    void SetTreatmentDate(const QString &value) { SetText("treatment_date", value); }
    void SetDoctor(const QString &value) { SetText("doctor", value); }
    void SetContentment(int value) { SetInt("contentment", value); }
    void SetReason(const QString &value) { SetText("reason", value); }
    void SetTreatmentId(const QString &value) { SetText("treatment_id", value); }
    void SetRevname(const QString &value) { SetText("revname", value); }
    void SetFirstvisit(int value) { SetInt("firstvisit", value); }
    void SetNote(const QString &value) { SetText("note", value); }
    void SetVisitcon(const QString &value) { SetText("visitcon", value); }
};
