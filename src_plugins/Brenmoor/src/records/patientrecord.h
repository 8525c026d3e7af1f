// One row of table patient: the patient's master data. CurrentPatient is a
// detached instance of it; the cache and the bus services read bound ones.
#pragma once

#include "tablerecord.h"

// The accessors are thin wrappers that pass a column name to the base class, so a misspelt name is
// not caught by the compiler. Setting a field changes this object only; PatientFile::Write stores
// the columns changed since the row was read, but not those flagged FIELD_SKIP, such as card,
// photo, bStop or first_date.
class CPatientRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;
    QString GetTableName() override { return QStringLiteral("patient"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    // The new record works on the same recordset as this one but takes none of its values. It
    // comes from plain new, and nothing here keeps hold of it.
    CTableRecord *CreateNew() override { return new CPatientRecord(m_pRecordset); }

    // Judged by the id alone: a record with a name but no id still counts as empty.
    bool IsEmpty() { return GetId().isEmpty(); }

    // Fields of the new-patient and registration dialog.
    QString GetAddress() { return GetText("address"); }
    QString GetHowKnow() { return GetText("howKnow"); }
    QString GetOccupation() { return GetText("occupation"); }
    QString GetAssistDoctor() { return GetText("assist_doctor"); }
    // Leaves spell as it was, so a changed name needs SetSpell as well.
    void SetName(const QString &value) { SetText("name", value); }
    void SetSpell(const QString &value) { SetText("spell", value); }
    void SetSex(const QString &value) { SetText("sex", value); }
    void SetMobile(const QString &value) { SetText("mobile", value); }
    void SetPhone(const QString &value) { SetText("phone", value); }
    void SetAddress(const QString &value) { SetText("address", value); }
    void SetHowKnow(const QString &value) { SetText("howKnow", value); }
    void SetOccupation(const QString &value) { SetText("occupation", value); }
    // The whole date as eight digits, for example 19950310. It does not touch birthday, the year
    // GetAge counts from, so the two can disagree unless both are set.
    void SetBirthdaydate(const QString &value) { SetText("birthdaydate", value); }
    // Accepts a number another patient already holds, and the table's key on str1 is not unique
    // either; PatientFile::CheckNumber is what asks beforehand.
    void SetStr1(const QString &value) { SetText("str1", value); }
    void SetState(int value) { SetText("state", QString::number(value)); }
    void SetBStop(const QString &value) { SetText("bStop", value); }
    void SetStartPatient(const QString &value) { SetText("start_patient", value); }
    void SetAssistDoctor(const QString &value) { SetText("assist_doctor", value); }
    void SetFeeType(int value) { SetInt("feeType", value); }
    // this year - birthday + 1 when birthday is set and that lies in 1..99, else "".
    QString GetAge(int thisYear);
    // birthday = this year - age + 1.
    void SetAge(int age, int thisYear) { SetInt("birthday", thisYear - age + 1); }

    QString GetId() { return GetText("id"); }
    QString GetName() { return GetText("name"); }
    QString GetSpell() { return GetText("spell"); }
    QString GetBirthday() { return GetText("birthday"); }
    QString GetSex() { return GetText("sex"); }
    QString GetPhone() { return GetText("phone"); }
    QString GetMobile() { return GetText("mobile"); }
    QString GetNote() { return GetText("note"); }
    // Text, not a number: the schema's numbering step pads 42 to 000042, and a conversion to int
    // would lose the zeros.
    QString GetStr1() { return GetText("str1"); }
    QString GetFavorit() { return GetText("favorit"); }
    QString GetBirthdaydate() { return GetText("birthdaydate"); }
    QString GetFirstDate() { return GetText("first_date"); }
    QString GetLastDate() { return GetText("last_date"); }
    QString GetFirstDoctor() { return GetText("first_doctor"); }
    QString GetLastDoctor() { return GetText("last_doctor"); }
    QString GetPhoto() { return GetText("photo"); }
    // The column defaults to '0', so a patient who is not sealed reads as non-empty text; compare
    // the value instead of testing for empty.
    QString GetBStop() { return GetText("bStop"); }
    int GetBRefuse() { return GetInt("bRefuse"); }
    int GetFeeType() { return GetInt("feeType"); }

    void SetId(const QString &value) { SetText("id", value); }
    // The column holds eight characters, so a date written with dashes does not fit.
    void SetFirstDate(const QString &value) { SetText("first_date", value); }
    void SetLastDate(const QString &value) { SetText("last_date", value); }
    void SetFirstDoctor(const QString &value) { SetText("first_doctor", value); }
    void SetLastDoctor(const QString &value) { SetText("last_doctor", value); }
    void SetFavorit(const QString &value) { SetText("favorit", value); }
    void SetPhoto(const QString &value) { SetText("photo", value); }

    // Magnetic card and WeChat id.
    QString GetCard() { return GetText("card"); }
    QString GetWechat() { return GetText("wechat"); }
    void SetCard(const QString &value) { SetText("card", value); }
    // Unlike card, this column is not flagged FIELD_SKIP, so the generic save writes it too.
    void SetWechat(const QString &value) { SetText("wechat", value); }
};
