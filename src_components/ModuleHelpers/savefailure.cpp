/*
 * Turns a refused column, taken over the bus, into the text for the user. SaveFailureTextOr tells
 * the two outcomes apart by how that text begins.
 */
#include "savefailure.h"

#include "systemtexts.h"
#include "tablerecord.h"

QString SaveFailureText(PFN_BUS_SEND busSend, CTableRecord *record)
{
    QString column;
    BusSend<PM_DB_TAKE_REFUSED_COLUMN>(busSend, 0, &column);
    if (column.isEmpty())
        return QString::fromUtf8(SystemText::kOperationFailed);
    QString field = column;
    if (record) {
        for (const TABLE_FIELD &entry : record->GetFieldList()) {
            // A field with an empty caption is passed over, so the column's own name stays in the
            // text.
            if (entry.name.compare(column, Qt::CaseInsensitive) == 0 && !entry.caption.isEmpty())
                field = entry.caption;
        }
    }
    return QString::fromUtf8(SystemText::kTooLong) + field;
}

QString SaveFailureTextOr(PFN_BUS_SEND busSend, const QString &otherwise, CTableRecord *record)
{
    const QString text = SaveFailureText(busSend, record);
    return text.startsWith(QString::fromUtf8(SystemText::kTooLong)) ? text : otherwise;
}
