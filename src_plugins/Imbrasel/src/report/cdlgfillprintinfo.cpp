/*
 * Shows the selected patient's name and record number above two text boxes, and carries the typed
 * text out through two string pointers given by the caller. The pointers are kept for the dialog's
 * whole life, so both strings must outlive it. Nothing is written to them before accept or reject
 * runs; each sets both strings first and then lets QDialog close with its result code.
 */
#include "cdlgfillprintinfo.h"

#include "selectedpatient.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

CDlgFillPrintInfo::CDlgFillPrintInfo(PFN_BUS_SEND busSend, QString *diagnosis, QString *plan, QWidget *parent)
    : QDialog(parent), m_diagnosis(diagnosis), m_plan(plan), m_diagnosisEdit(new QPlainTextEdit(this)),
      m_planEdit(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("填写影像打印信息"));
    m_diagnosisEdit->setObjectName(QStringLiteral("diagnosis"));
    m_planEdit->setObjectName(QStringLiteral("plan"));
    auto *name = new QLabel(this);
    auto *number = new QLabel(this);
    PATIENT_ID_NAME patient;
    // With no patient selected both labels stay blank, and the form can still be filled in and
    // accepted.
    if (GetSelectedPatient(busSend, &patient, true)) {
        QString recordNumber;
        ::BusSend<PM_PATIENT_GET_CURRENT_NUMBER>(busSend, 0, &recordNumber);
        name->setText(patient.name);
        number->setText(recordNumber);
    }
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("姓名:"), this), 0, 0);
    grid->addWidget(name, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("病历号:"), this), 0, 2);
    grid->addWidget(number, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("医生诊断"), this), 1, 0, 1, 4);
    grid->addWidget(m_diagnosisEdit, 2, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("治疗方案"), this), 3, 0, 1, 4);
    grid->addWidget(m_planEdit, 4, 0, 1, 4);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 5, 0, 1, 4);
    connect(ok, &QPushButton::clicked, this, &CDlgFillPrintInfo::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgFillPrintInfo::reject);
    m_diagnosisEdit->setFocus();
}

void CDlgFillPrintInfo::accept()
{
    *m_diagnosis = m_diagnosisEdit->toPlainText();
    *m_plan = m_planEdit->toPlainText();
    QDialog::accept();
}

void CDlgFillPrintInfo::reject()
{
    // Text the caller already had in the strings is wiped as well. Accepting two blank boxes
    // leaves the same empty pair, so only the dialog's result code tells the two cases apart.
    m_diagnosis->clear();
    m_plan->clear();
    QDialog::reject();
}
