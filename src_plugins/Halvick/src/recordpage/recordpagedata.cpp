/*
 * Turns a patient's treatment rows into the keyed entries of a page. LoadRows runs one query and
 * walks it, adding worker names, the patient's name and number, and local picture files to the
 * stored columns; texts pass through PageValue, picture paths do not. ReadOwner is an independent
 * lookup of one record. Neither keeps anything between calls.
 */
#include "recordpagedata.h"

#include "recordentrydata.h"
#include "recordpictures.h"

#include "treatmentbus.h"
#include "treatmentrecord.h"

#include "pelloran.h"
#include "sqlquote.h"
#include "workername.h"

namespace RecordPageData {

QString FormatVisitDate(const QString &date)
{
    QString text = date;
    // The first dash shifts what follows: 20240105 becomes 2024-0105, and index 7 then lies
    // between month and day. The input has to be without dashes.
    if (text.size() > 4)
        text.insert(4, u'-');
    if (text.size() > 7)
        text.insert(7, u'-');
    return text;
}

QString PageValue(const QString &value)
{
    QString text = value;
    return text.replace(u'#', QChar(0xFF03));
}

bool LoadRows(CRecord &rows, const QString &patientId, bool newestFirst)
{
    rows.ClearRecord();
    CRecordsetLease recordset(TreatmentBus());
    if (!recordset)
        return false;
    // The request carries no patient id, so the number fits the rows only when patientId is the
    // current patient.
    QString number;
    BusSend<PM_PATIENT_GET_CURRENT_NUMBER>(TreatmentBus(), 0, &number);
    const QString patientName = PatientName(patientId);
    const QString sql = QStringLiteral("select * from treatment where patient=%1 order by %2")
                            .arg(SqlQuote(patientId), newestFirst ? QStringLiteral("date desc") : QStringLiteral("date"));
    // Without rows to walk this still returns true, which lets the view refresh to an empty page.
    if (Query(recordset.Get(), sql) <= 0)
        return true;
    // One record object serves the whole loop, its getters following MoveNext; i advances with it
    // to give each record its own page row.
    CTreatmentRecord record(recordset.Get());   // reads the current row
    for (int i = 0; !recordset->IsEOF(); recordset->MoveNext(), ++i) {
        const auto set = [&rows, i](const char *key, const QString &value) {
            rows.SetRecord(i, QString::fromLatin1(key), PageValue(value), 1);
        };
        set("ID", record.GetId());
        set("DvcBLH", number);
        set("DvcBRMC", patientName);
        set("DvcJZRQ", FormatVisitDate(record.GetDate()));
        set("DvcYGMC", GetWorkerName(TreatmentBus(), record.GetDoctor()));
        set("DvcAssist", GetWorkerName(TreatmentBus(), record.GetAssistDoctor()));
        set("DvcNurse", GetWorkerName(TreatmentBus(), record.GetNurse()));
        set("DnoteHZZS", record.GetZS());
        set("DnoteXBS", record.GetXBS());
        set("DnoteJWS", record.GetJWS());
        set("DnoteJCQK", record.GetJC());
        set("DnoteZDJG", record.GetZD());
        set("DnoteZLJL", record.GetZL());
        set("DnRY", Field(recordset.Get(), "isMilkTooth"));
        set("DnoteBZ", record.GetNote());
        set("DDocnoteBZ", record.GetDocnote());
        set("IsCZ", record.GetBOrigin() == 1 ? QStringLiteral("初诊病历") : QStringLiteral("复诊"));
        const QString images[] = {record.GetImage(), record.GetImage2(), record.GetImage3()};
        // The key follows the slot, so a missing second file leaves image1 and image3 without an
        // image2.
        for (int k = 0; k < 3; ++k) {
            const QString path = RecordPictures::LocalFile(images[k]);
            if (!path.isEmpty())
                rows.SetRecord(i, QStringLiteral("image%1").arg(k + 1), path, 1);
        }
    }
    return true;
}

bool ReadOwner(const QString &id, QString *doctor, QString *date)
{
    CRecordsetLease recordset(TreatmentBus());
    if (!recordset)
        return false;
    if (!RecordEntryData::SelectRecord(recordset.Get(), "doctor,date", id))
        return false;
    if (doctor)
        *doctor = Field(recordset.Get(), "doctor");
    if (date)
        *date = Field(recordset.Get(), "date");
    return true;
}

} // namespace RecordPageData
