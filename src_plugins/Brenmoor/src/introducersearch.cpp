/*
 * Creates the patient search edit and looks up names through bus messages that write their answer
 * through a pointer.
 */
#include "introducersearch.h"

#include "patientbus.h"
#include "pindlow.h"

namespace IntroducerSearch {

CPindlow *CreateEdit(QWidget *parent)
{
    auto *edit = new CPindlow(parent);
    edit->Create(QRect(), parent, kControlId);
    edit->setObjectName(QStringLiteral("introducerSearch"));
    // Stays null when nothing answers; nothing is assigned then.
    CPindlow *shared = nullptr;
    BusSend(PM_PATIENT_GET_QUICK_SEARCH, 0, reinterpret_cast<intptr_t>(&shared));
    if (shared)
        edit->Assign(shared);
    return edit;
}

QString PatientName(const QString &patientId)
{
    QString name;
    // Kept in a variable so the raw pointer stays valid during the send.
    const QByteArray id = patientId.toUtf8();
    BusSend(PM_PATIENT_GET_NAME, reinterpret_cast<intptr_t>(id.constData()), reinterpret_cast<intptr_t>(&name));
    return name;
}

} // namespace IntroducerSearch
