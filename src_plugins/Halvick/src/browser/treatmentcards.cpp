/*
 * Turns stored visit records into card rows and card rows into other forms. FillDataRow copies a
 * record into a row and asks the bus for names and picture paths, AskRevisit sends a row's keys
 * out as a review request, and CardTexts flattens the list to plain lines.
 */
#include "treatmentcards.h"

#include "treatmentbus.h"
#include "treatmentrecord.h"

#include "messagebox.h"
#include "tarrow.h"
#include "workername.h"

namespace {

constexpr int kSourceTreatment = 3;

} // namespace

QString DashedDate(QString date)
{
    if (date.size() > 4)
        date.insert(4, QLatin1Char('-'));
    // Sees the length after the first dash: 20240315 becomes 2024-0315, nine long, then
    // 2024-03-15. 202403 becomes 2024-03, seven long, and gets no second dash.
    if (date.size() > 7)
        date.insert(7, QLatin1Char('-'));
    return date;
}

void FillDataRow(CTreatmentRecord &record, _DATA_ROW &row)
{
    row.id = record.GetId();
    row.date = DashedDate(record.GetDate());
    row.doctorId = record.GetDoctor();
    row.doctorName = GetWorkerName(TreatmentBus(), row.doctorId);
    row.origin = record.GetBOrigin() != 0 ? 1 : 0;
    row.patientId = record.GetPatient();
    row.type = record.GetType();
    // The position is the meaning: the forms set their captions by the same index, so a change
    // here needs the same change there.
    const QString texts[_DATA_ROW::kTexts] = {record.GetZS(),   record.GetXBS(), record.GetJWS(),  record.GetJC(),
                                              record.GetFZJC(), record.GetZD(),  record.GetZL(),   record.GetNote(),
                                              record.GetCustom(), record.GetDocnote()};
    for (int i = 0; i < _DATA_ROW::kTexts; ++i)
        row.text[i] = texts[i];
    // A record with a section counts as remote; CFormTreatment then refuses to change it and
    // deletes it by the remote path.
    row.remote = record.GetSection().isEmpty() ? 0 : 1;
    const QString images[] = {record.GetImage(), record.GetImage2(), record.GetImage3()};
    for (int i = 0; i < 3; ++i) {
        // Cleared before the empty test, so a reused row doesn't keep pictures the record no
        // longer has.
        row.imagePath[i].clear();
        row.picture[i].reset();
        if (images[i].isEmpty())
            continue;
        PICTURE_FILES files;
        const QByteArray id = images[i].toUtf8();
        BusSend<PM_IMAGE_GET_FILES>(TreatmentBus(), id.constData(), &files);
        row.imagePath[i] = files.imagePath;
    }
    row.assistName = GetWorkerName(TreatmentBus(), record.GetAssistDoctor());
}

void AskRevisit(const _DATA_ROW *row)
{
    if (!row) {
        ShowMessageBox(QStringLiteral("请选择一个病历！!"), QString());
        return;
    }
    REVIEW_REQUEST request;
    request.patient = row->patientId;
    request.doctor = row->doctorId;
    request.source = row->id;
    request.sourceKind = kSourceTreatment;
    // Undoes DashedDate: 2024-03-15 goes out as 20240315.
    request.date = QString(row->date).remove(QLatin1Char('-'));
    BusSend<PM_REVIEW_NEW>(TreatmentBus(), &request, 0);
}

QStringList CardTexts(CTarrow *cases)
{
    QStringList lines;
    for (int i = 0; cases && i < cases->GetRowCount(); ++i) {
        const _DATA_ROW *row = cases->GetRowAt(i);
        QStringList texts{row->date, row->patientName, row->doctorName, row->type};
        for (const QString &text : row->text)
            texts << text;
        lines << texts.join(u' ');
    }
    return lines;
}
