/*
 * Compares a record's values with the lengths of their columns before a save. OverlongField stops
 * at the first value that is too long, and TextsFit turns its answer into a message.
 */
#include "columnfit.h"

#include "columnlimits.h"
#include "messagebox.h"
#include "patientbus.h"
#include "systemtexts.h"
#include "tablerecord.h"
#include "textlimit.h"

QString OverlongField(CTableRecord &record)
{
    const QString table = record.GetTableName();
    for (const TABLE_FIELD &field : record.GetFieldList()) {
        if (field.flags & FIELD_SKIP)
            continue;
        const int length = CColumnLimits::MaxLengthOnBus(PatientBus(), table, field.name);
        // Counted in code points, so a character that takes two QChars counts once. A length of 0
        // or less means no check.
        if (length > 0 && record.GetValue(field.name).toUcs4().size() > length)
            return field.caption.isEmpty() ? field.name : field.caption;
    }
    return {};
}

bool TextsFit(CTableRecord &record)
{
    const QString field = OverlongField(record);
    if (field.isEmpty())
        return true;
    ShowMessageBox(QString::fromUtf8(SystemText::kTooLong) + field, QString());
    return false;
}

void LimitToColumn(QWidget *editor, const QString &table, const char *column)
{
    CTextLimit::Apply(PatientBus(), table, {{editor, column}});
}
