// The temporary patient dialog; see cdlgtmppatient.h.
#include "cdlgtmppatient.h"

#include "bookingbus.h"

#include "columnlimits.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Collects a name and a note for a booking. The constructor builds the controls, has the phrase
// list filled over the bus and connects the signals; a chosen phrase is passed on to the note box,
// and OK copies both inputs into the strings that Name() and Note() return.
CDlgTmpPatient::CDlgTmpPatient(PFN_BUS_SEND busSend, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("临时患者预约"));
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("name"));
    CColumnLimits::Apply(busSend, QStringLiteral("booking"), {std::pair{m_name, "name"}});
    m_phrases = new QComboBox;
    m_phrases->setObjectName(QStringLiteral("phrases"));
    m_note = new QPlainTextEdit;
    m_note->setObjectName(QStringLiteral("note"));
    auto *ok = new QPushButton(QStringLiteral("确定"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请输入临时患者的姓名(必填)：")));
    layout->addWidget(m_name);
    layout->addWidget(new QLabel(QStringLiteral("备注：")));
    layout->addWidget(m_phrases);
    layout->addWidget(m_note);
    layout->addWidget(ok, 0, Qt::AlignRight);

    BookingBus::FillPhrases(busSend, m_phrases);
    // The activated signal comes only from a user's choice, so filling the list in code adds no
    // phrase to the note.
    connect(m_phrases, &QComboBox::activated, this, &CDlgTmpPatient::OnPhrase);
    connect(ok, &QPushButton::clicked, this, &CDlgTmpPatient::accept);
}

void CDlgTmpPatient::OnPhrase(int index)
{
    BookingBus::AppendPhrase(m_phrases, index, m_note);
}

void CDlgTmpPatient::accept()
{
    // Copied as typed, without trimming; until this has run, Name() and Note() return empty
    // strings.
    m_nameText = m_name->text();
    m_noteText = m_note->toPlainText();
    QDialog::accept();
}
