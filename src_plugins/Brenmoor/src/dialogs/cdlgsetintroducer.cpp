/*
 * Lets the user pick the current patient's introducer through a search box, or clear him. The
 * choice lives in introducerId, with the matching name shown read-only, and nothing is written
 * before OK. accept() then stores the id in the database and, only after that has succeeded, in
 * CurrentPatient, so the two do not drift apart on a failure.
 */
#include "cdlgsetintroducer.h"

#include "dialogparts.h"
#include "introducersearch.h"
#include "messagebox.h"
#include "patientnotice.h"
#include "patientbus.h"
#include "patientfile.h"
#include "patientglobals.h"
#include "pindlow.h"
#include "sqlquote.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include "recordsetlease.h"
#include "systemtexts.h"

CDlgSetIntroducer::CDlgSetIntroducer(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("设置、修改介绍人"));
    setFont(QFont(QStringLiteral("宋体"), 9));
    // Starting from the stored id means that OK without a new pick keeps the introducer.
    introducerId = CurrentPatient.GetAssistDoctor();
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("introducerName"));
    m_name->setReadOnly(true);
    if (!introducerId.isEmpty())
        m_name->setText(PatientName(introducerId));
    auto *clear = new QPushButton(QStringLiteral("清除"));
    clear->setObjectName(QStringLiteral("clear"));
    // Keeps Enter from clearing the introducer; the OK button is the default.
    clear->setAutoDefault(false);
    m_search = NewPatientSearchEdit(this, QRect(), IntroducerSearch::kControlId, "introducerSearch");
    auto *ok = new QPushButton(QStringLiteral("确 定"));
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取 消"));
    cancel->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("介绍人")), 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(clear, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("快捷查询介绍人")), 1, 0);
    grid->addWidget(m_search, 1, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 3);

    connect(clear, &QPushButton::clicked, this, &CDlgSetIntroducer::OnClear);
    connect(ok, &QPushButton::clicked, this, &CDlgSetIntroducer::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_search, &CPindlow::pindlowSelect, this, &CDlgSetIntroducer::OnSearchPicked);
}

void CDlgSetIntroducer::OnSearchPicked(int controlId, const QString &patientId)
{
    if (controlId != IntroducerSearch::kControlId)
        return;
    // The name is looked up before anything changes, so an id without a name leaves the earlier
    // choice standing.
    const QString name = PatientName(patientId);
    if (name.isEmpty()) {
        ShowMessageBox(QString::fromUtf8(SystemText::kPatientNotFound), QString());
        return;
    }
    introducerId = patientId;
    m_name->setText(name);
}

void CDlgSetIntroducer::OnClear()
{
    // An empty id is what accept() stores to remove the introducer.
    introducerId.clear();
    m_name->clear();
}

void CDlgSetIntroducer::accept()
{
    // Read before the wait, so the write is for the patient who was current when OK was pressed. A
    // failure keeps the dialog open with the choice intact.
    const QString patient = CurrentPatient.GetId();
    if (!SaveWaiting(this, nullptr, [&] {
            CRecordsetLease lease(PatientBus());
            return lease.Get() && PatientFile::SetIntroducer(lease.Get(), patient, introducerId);
        }))
        return;
    CurrentPatient.SetStoredValue(QStringLiteral("assist_doctor"), introducerId);
    QDialog::accept();
}
