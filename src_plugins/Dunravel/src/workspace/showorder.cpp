// See showorder.h.
#include "showorder.h"

#include "cformtaskinfo.h"

void ShowOrderOfPatient(PFN_BUS_SEND busSend, const QString &patientId, const QString &orderId)
{
    const QByteArray patient = patientId.toUtf8();
    BusSend<PM_PATIENT_SELECT>(busSend, patient.constData(), 0);
    QWidget *view = nullptr;
    BusSend<PM_VIEW_FIND>(busSend, &CFormTaskInfo::staticMetaObject, &view);
    // Without an open order view the pointer stays null, the cast gives null as well, and the call
    // ends with just the patient selected.
    if (auto *orders = qobject_cast<CFormTaskInfo *>(view))
        orders->ShowOrders(orderId);
}
