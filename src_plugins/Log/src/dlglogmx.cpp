/*
 * Shows one text in a read-only box that can be scrolled and copied from, with a button that
 * closes the dialog.
 */
#include "dlglogmx.h"

#include "logtexts.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CDlgLogMx::CDlgLogMx(const QString &text, QWidget *parent)
    : QDialog(parent)
    , m_text(new QPlainTextEdit(text, this))
{
    setWindowTitle(QString::fromUtf8(LogText::kEntryCaption));
    m_text->setReadOnly(true);
    auto *quit = new QPushButton(QString::fromUtf8(LogText::kQuit), this);
    // Accepting ends the exec() that ShowEntry in the list waits in.
    connect(quit, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(quit, 0, Qt::AlignRight);
    resize(420, 260);
}

QString CDlgLogMx::Text() const
{
    return m_text->toPlainText();
}
