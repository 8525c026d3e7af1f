// One front-desk consultation: what the patient asked and was answered, the
// doctor and the consulter, the purposes of the visit, and the outcome with
// the planned visit date of a patient who needs attention.
#pragma once

#include "tablerecord.h"

class CConsultRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    enum Result { kTreated = 0, kLost = 1, kNeedsAttention = 2 };

    QString GetTableName() override { return QStringLiteral("consult"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CConsultRecord(m_pRecordset); }

    // "已治疗", "流失", "需要关注"; empty for any other value.
    static QString ResultText(int result);

    QString GetId() { return GetText("id"); }
    QString GetDate() { return GetText("date"); }
    QString GetPatient() { return GetText("patient"); }
    QString GetDoctor() { return GetText("doctor"); }
    QString GetQuestion() { return GetText("consult_question"); }
    QString GetAnswer() { return GetText("consult_answer"); }
    int GetResult() { return GetText("result").toInt(); }
    QString GetResultText() { return ResultText(GetResult()); }
    QString GetReson() { return GetText("reson"); }
    QString GetConsulter() { return GetText("consulter"); }
    QString GetAim() { return GetText("aim"); }
    QString GetNextDate() { return GetText("nextDate"); }
    QString GetSection() { return GetText("section"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetDate(const QString &value) { SetText("date", value); }
    void SetPatient(const QString &value) { SetText("patient", value); }
    void SetDoctor(const QString &value) { SetText("doctor", value); }
    void SetQuestion(const QString &value) { SetText("consult_question", value); }
    void SetAnswer(const QString &value) { SetText("consult_answer", value); }
    void SetResult(int value) { SetText("result", QString::number(value)); }
    void SetReson(const QString &value) { SetText("reson", value); }
    void SetConsulter(const QString &value) { SetText("consulter", value); }
    void SetAim(const QString &value) { SetText("aim", value); }
    void SetNextDate(const QString &value) { SetText("nextDate", value); }
};
