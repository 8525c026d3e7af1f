#include "columnfit.h"

#include "columnlimits.h"
#include "messagebox.h"
#include "patientbus.h"
#include "systemtexts.h"
#include "tablerecord.h"

#include <QComboBox>
#include <QLineEdit>

QString OverlongField(CTableRecord &record)
{
    const QString table = record.GetTableName();
    for (const TABLE_FIELD &field : record.GetFieldList()) {
        if (field.flags & FIELD_SKIP)
            continue;
        const int length = CColumnLimits::MaxLengthOnBus(PatientBus(), table, field.name);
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
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        edit = combo->lineEdit();
    if (!edit || !column)
        return;
    if (const int length = CColumnLimits::MaxLengthOnBus(PatientBus(), table, QString::fromUtf8(column)); length > 0)
        edit->setMaxLength(length);
}
