/*
 * Lets the user find one patient by quick search and leaves the pick in two public fields. The
 * search edit reports a pick by signal; the slot looks up the name, and only a patient with a name
 * sets id and closes the dialog. Read the fields after exec() returns Accepted. Both can still be
 * empty then, because Enter accepts without a pick.
 */
#include "cdlgintroducer.h"

#include "dialogparts.h"
#include "introducersearch.h"
#include "messagebox.h"
#include "patientbus.h"
#include "pindlow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include "systemtexts.h"

CDlgIntroducer::CDlgIntroducer(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("查找介绍人"));
    setFont(QFont(QStringLiteral("宋体"), 9));
    m_search = NewPatientSearchEdit(this, QRect(), IntroducerSearch::kControlId, "introducerSearch");
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("快速搜索")));
    row->addWidget(m_search);
    auto *cancel = new QPushButton(QStringLiteral("取消"));
    // A focused auto-default button takes Enter as a click. Without that, Enter reaches
    // keyPressEvent and accepts instead of cancelling.
    cancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addStretch();
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_search, &CPindlow::pindlowSelect, this, &CDlgIntroducer::OnSearchPicked);
}

void CDlgIntroducer::OnSearchPicked(int controlId, const QString &patientId)
{
    if (controlId != IntroducerSearch::kControlId)
        return;
    name = PatientName(patientId);
    if (name.isEmpty()) {
        ShowMessageBox(QString::fromUtf8(SystemText::kPatientNotFound), QString());
        return;
    }
    // Set only once the name was found, so an unknown patient leaves the dialog open and id as it
    // was.
    id = patientId;
    accept();
}

// Enter closes with whatever was picked so far.
void CDlgIntroducer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
