// The doctor filter "预约医生" of the appointment list form "预约编排".
#pragma once

#include "driver.h"

#include <QComboBox>

// Shows only the doctor's appointments in the week. On a busy chain's week
// every slot holds some doctor's appointment, so the front desk looks at one
// doctor's week to find a free slot; on an empty week nothing changes.
inline void ShowDoctorsWeek(CDriver &d, QWidget *form, const QString &doctor)
{
    for (QComboBox *combo : form->findChildren<QComboBox *>()) {
        if (combo->count() > 0 && combo->itemText(0) == QStringLiteral("全部")) {
            d.choose(combo, doctor);
            return;
        }
    }
    throw StepFailed(QStringLiteral("the form has no doctor filter 预约医生"));
}
