/*
 * Builds widgets for patient dialogs and sends the messages that go with them over PatientBus. The
 * two buttons belong to the dialog and end it by accept or reject. Their row is returned without a
 * parent, so the caller has to put it into a layout.
 */
#include "dialogparts.h"

#include "patientbus.h"
#include "pindlow.h"
#include "trace.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

CPindlow *NewPatientSearchEdit(QWidget *parent, const QRect &rect, int controlId, const char *objectName)
{
    auto *search = new CPindlow;
    if (!search->Create(rect, parent, controlId))
        Trace("FAILE to Create Pindlow!\n");
    search->setObjectName(QLatin1String(objectName));
    // Stays null when nothing answers the message; the edit is then returned without an
    // assignment.
    CPindlow *shared = nullptr;
    BusSend<PM_PATIENT_GET_QUICK_SEARCH>(PatientBus(), 0, &shared);
    if (shared)
        search->Assign(shared);
    return search;
}

QHBoxLayout *NewOkCancelRow(QDialog *dialog)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *ok = new QPushButton(QStringLiteral("确定"), dialog);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), dialog);
    cancel->setObjectName(QStringLiteral("cancel"));
    // Focus alone must not make this the default button in place of "确定".
    cancel->setAutoDefault(false);
    row->addWidget(ok);
    row->addWidget(cancel);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

void SelectPatient(const QString &id)
{
    // A named buffer, because constData() must stay valid during the send.
    const QByteArray bytes = id.toUtf8();
    BusSend<PM_PATIENT_SELECT>(PatientBus(), bytes.constData(), 0);
}
