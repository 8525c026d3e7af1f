// Layout and buttons of the close-system dialog. The backup can only run on
// the computer that holds the database.
#include "dlglogout.h"

#include <QCoreApplication>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

CDlgLogout::CDlgLogout(PFN_BUS_SEND busSend, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("关闭系统"));
    auto *logoff = new QPushButton(QStringLiteral("注销登录"), this);
    auto *close = new QPushButton(QStringLiteral("关闭系统"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    auto *backup = new QPushButton(QStringLiteral("关闭系统并自动备份数据库"), this);
    backup->setObjectName(QStringLiteral("backup"));
    auto *layout = new QVBoxLayout(this);
    for (QPushButton *button : {logoff, close, cancel, backup})
        layout->addWidget(button);

    QString server;
    if (busSend)
        BusSend<PM_DB_GET_SERVER_ADDRESS>(busSend, &server, 0);
    if (server != QLatin1String("127.0.0.1")) {
        backup->setEnabled(false);
        backup->setText(QStringLiteral("请到数据库所在服务器进行备份"));
    }
    connect(logoff, &QPushButton::clicked, this, [this] { Choose(LOGOUT_LOGOFF); });
    connect(close, &QPushButton::clicked, this, [this] { Choose(LOGOUT_CLOSE); });
    connect(cancel, &QPushButton::clicked, this, [this] { Choose(LOGOUT_CANCEL); });
    connect(backup, &QPushButton::clicked, this, [this] {
        StartBackupTool();
        Choose(LOGOUT_CLOSE);
    });
}

void CDlgLogout::Choose(LOGOUT_CHOICE choice)
{
    m_choice = choice;
    done(choice);
}

void CDlgLogout::reject()
{
    Choose(LOGOUT_CANCEL);
}

bool CDlgLogout::StartBackupTool()
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/Sorvandt");
    // The tool waits for this process to end, so rows written while logging off are in the backup.
    return QProcess::startDetached(
        program, {QStringLiteral("-auto"), QStringLiteral("-after"), QString::number(QCoreApplication::applicationPid())});
}
