// The id is stored as typed; the edit takes no more than its column holds.
#include "cdlgwechat.h"

#include "columnfit.h"
#include "dialogparts.h"
#include "netslots.h"
#include "patientbus.h"
#include "patientfile.h"
#include "patientglobals.h"
#include "patientnotice.h"
#include "messagebox.h"
#include "systemtexts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

CDlgWeChat::CDlgWeChat(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("微信号"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("微信号"), this), 0, 0);
    m_wechat = new QLineEdit(this);
    m_wechat->setObjectName(QStringLiteral("wechat"));
    // Limits what can be typed, so accept() has no length check of its own.
    LimitToColumn(m_wechat, QStringLiteral("patient"), "wechat");
    grid->addWidget(m_wechat, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("注意："), this), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("2、填写微信号即患者绑定Ansolet，患者可以通过微信了解自己的就诊信息。"), this),
                    2, 1);
    grid->addWidget(new QLabel(QStringLiteral("3、清空微信号即患者解绑Ansolet，解绑后，就诊信息将不被传送。"), this), 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("4、通过Ansolet，可以推送患者的收费、病历、预约、会员卡信息。"), this), 4, 1);

    grid->addLayout(NewOkCancelRow(this), 5, 0, 1, 2);

    m_wechat->setText(CurrentPatient.GetWechat());
}

// Works outwards: first the database, then CurrentPatient, then the other workstations, and only
// then does the dialog close. An empty id takes the same path as any other.
void CDlgWeChat::accept()
{
    // Both values are copied once, so the write, the patient in memory and the announcement all
    // carry the same id.
    const QString wechat = m_wechat->text();
    const QString patient = CurrentPatient.GetId();
    // Kept open with the typed id after a failure, so the next try needs no retyping.
    switch (WriteWaiting(this, &CurrentPatient, [&] { return PatientFile::SetWechat(patient, wechat); })) {
    case CTableRecord::WriteResult::Failed:
        return;
    // The dialog closes as rejected: the typed id is dropped, CurrentPatient is not given it, and
    // nothing is announced.
    case CTableRecord::WriteResult::ChangedElsewhere:
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), QString());
        QDialog::reject();
        return;
    case CTableRecord::WriteResult::Done:
        break;
    }
    // Reached only after Done, so memory never shows an id whose write failed.
    CurrentPatient.SetStoredValue(QStringLiteral("wechat"), wechat);
    SendNetRecord(NET_PATIENT_WECHAT_CHANGED, NetSlotRecord({patient, wechat}));
    QDialog::accept();
}
