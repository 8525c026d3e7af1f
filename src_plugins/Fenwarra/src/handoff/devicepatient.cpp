// See devicepatient.h.
#include "devicepatient.h"

#include "recordsetlease.h"
#include "sqlquote.h"

#include <QStringEncoder>

namespace DevicePatient {

// Looks up a patient's record number over the bus and his columns in the database, and prepares
// his name and sex for the vendor programs. ReadRow keys its result by column name, while
// SplitName measures in encoded bytes through ByteLength.
QString ChartNumber(PFN_BUS_SEND busSend, const QString &patientId)
{
    QString number;
    // A named variable, because the message carries a raw pointer into these bytes.
    const QByteArray id = patientId.toUtf8();
    BusSend<PM_PATIENT_GET_NUMBER>(busSend, id.constData(), &number);
    return number;
}

QString CurrentChartNumber(PFN_BUS_SEND busSend)
{
    QString number;
    BusSend<PM_PATIENT_GET_CURRENT_NUMBER>(busSend, 0, &number);
    return number;
}

bool ReadRow(PFN_BUS_SEND busSend, const QString &patientId, const char *columns, QHash<QString, QString> &row)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    const QString sql = QStringLiteral("select %1 from patient where id=%2").arg(QString::fromLatin1(columns), SqlQuote(patientId));
    if (rs.Query(sql) <= 0)
        return false;
    // The pieces serve as hash keys unchanged, so the column list must have no spaces after its
    // commas.
    for (const QString &column : QString::fromLatin1(columns).split(u','))
        row.insert(column, rs.Field(column.toLatin1().constData()));
    return true;
}

int ByteLength(const QString &text)
{
    QStringEncoder encoder("GB18030");
    return static_cast<int>(QByteArray(encoder(text)).size());
}

NameParts SplitName(const QString &name)
{
    NameParts parts;
    if (ByteLength(name) < 2) {
        parts.surname = name;
        return parts;
    }
    parts.split = true;
    qsizetype cut = 0;
    int bytes = 0;
    while (cut < name.size() && bytes < 2) {
        // A surrogate pair is taken as one step. "王小明" gives 王 and 小明; "A王" counts 1 + 2 bytes and
        // goes whole into the surname.
        const qsizetype width = name[cut].isHighSurrogate() && cut + 1 < name.size() ? 2 : 1;
        bytes += ByteLength(name.mid(cut, width));
        cut += width;
    }
    parts.surname = name.left(cut);
    parts.given = name.mid(cut);
    return parts;
}

bool IsMale(const QString &sex)
{
    return sex == QStringLiteral("男");
}

} // namespace DevicePatient
