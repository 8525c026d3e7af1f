// Built in code: address, port, database, user and password, then OK and
// Cancel. Cancel leaves the settings untouched.
#include "databasedlg.h"

#include "dbtexts.h"
#include "ipaddressedit.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

// Edits five connection values that belong to the caller and are held here as pointers. The
// constructor builds the form and copies the values into the fields; accept copies the fields
// back, while reject is left to QDialog, so the caller's values change on OK alone. The pointers
// must not be null and must stay valid until the dialog is closed. SetFailure can be called to
// show a reason above the form.
CDataBaseDlg::CDataBaseDlg(QString *server, QString *dbName, QString *user, QString *password, int *port,
                           QWidget *parent)
    : QDialog(parent)
    , m_server(server)
    , m_dbName(dbName)
    , m_user(user)
    , m_password(password)
    , m_port(port)
    , m_serverEdit(new CIpAddressEdit(this))
    , m_portEdit(new QSpinBox(this))
    , m_dbNameEdit(new QLineEdit(this))
    , m_userEdit(new QLineEdit(this))
    , m_passwordEdit(new QLineEdit(this))
    , m_failure(new QLabel(this))
{
    m_failure->setObjectName(QStringLiteral("failure"));
    m_failure->setWordWrap(true);
    // Hidden explicitly, so that showing the dialog does not reveal the label; SetFailure brings
    // it up when there is text.
    m_failure->hide();
    setWindowTitle(QString::fromUtf8(DbText::kConnectDialogCaption));
    // Must come before setValue below: with the spin box's default maximum of 99, port 3306 would
    // be clamped to 99.
    m_portEdit->setRange(0, 65535);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_serverEdit->setObjectName(QStringLiteral("serverIP"));
    m_portEdit->setObjectName(QStringLiteral("port"));
    m_dbNameEdit->setObjectName(QStringLiteral("dbname"));
    m_userEdit->setObjectName(QStringLiteral("username"));
    m_passwordEdit->setObjectName(QStringLiteral("password"));

    auto *form = new QFormLayout;
    form->addRow(QString::fromUtf8(DbText::kServerAddress), m_serverEdit);
    form->addRow(QString::fromUtf8(DbText::kServerPort), m_portEdit);
    form->addRow(QString::fromUtf8(DbText::kDatabaseName), m_dbNameEdit);
    form->addRow(QString::fromUtf8(DbText::kUserName), m_userEdit);
    form->addRow(QString::fromUtf8(DbText::kPassword), m_passwordEdit);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QString::fromUtf8(DbText::kOk));
    buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8(DbText::kCancel));
    connect(buttons, &QDialogButtonBox::accepted, this, &CDataBaseDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDataBaseDlg::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_failure);
    layout->addLayout(form);
    layout->addWidget(buttons);

    m_serverEdit->setText(*m_server);
    m_portEdit->setValue(*m_port);
    m_dbNameEdit->setText(*m_dbName);
    m_userEdit->setText(*m_user);
    m_passwordEdit->setText(*m_password);
}

void CDataBaseDlg::accept()
{
    *m_server = m_serverEdit->text();
    *m_port = m_portEdit->value();
    *m_dbName = m_dbNameEdit->text();
    *m_user = m_userEdit->text();
    *m_password = m_passwordEdit->text();
    // Comes after the copying, so the caller finds the new values as soon as the dialog reports
    // acceptance.
    QDialog::accept();
}

void CDataBaseDlg::SetFailure(const QString &failure)
{
    m_failure->setText(QString::fromUtf8(DbText::kNotAnswering) + failure);
    // An empty failure hides the label, which would otherwise show the fixed opening words with
    // nothing after them.
    m_failure->setVisible(!failure.isEmpty());
}
