// The port must be one a socket can use: 0 or a number beyond 16 bits would
// silently give another port than the user typed.
#include "dlgbroadcast.h"

#include "messagebox.h"
#include "netaddress.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// The first octet sits in the highest byte, so addresses compare as plain numbers in dotted order.
constexpr uint32_t kLowestGroup = (224u << 24) | 3u;            // 224.0.0.3
constexpr uint32_t kHighestGroup = (239u << 24) | 0x00FFFFFFu;  // 239.255.255.255

const char kGroupOutOfRange[] = "广播地址必须在224.0.0.3到239.255.255.255之间！";
const char kPortOutOfRange[] = "端口必须是1到65535之间的整数！";
const char kNote[] = "1. 一般不需要修改，只有在地址或端口被其他程序占用，导致组播通讯不正常时，才需要修改。\n\n"
                     "2. 如果您确实修改了，其他客户端也需要修改，并与此保持一致。";

// Takes UTF-8 text. Word wrap lets the long notes break instead of widening the dialog.
QLabel *Label(const char *text, QWidget *parent)
{
    auto *label = new QLabel(QString::fromUtf8(text), parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

CDlgBroadcast::CDlgBroadcast(const QString &groupAddress, uint16_t port, QWidget *parent)
    : QDialog(parent), m_groupAddress(groupAddress), m_port(port), m_addressEdit(new QLineEdit(this)),
      m_portEdit(new QLineEdit(this))
{
    setWindowTitle(QString::fromUtf8("组播地址配置"));
    // The pattern only limits typing to four groups of up to three digits. It has to let
    // unfinished text such as "224." through, and it also admits 999, so the real check is in
    // accept().
    m_addressEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[0-9]{0,3}(\\.[0-9]{0,3}){0,3}$")), m_addressEdit));
    m_addressEdit->setText(groupAddress);
    m_portEdit->setText(QString::number(port));

    auto *grid = new QGridLayout;
    grid->addWidget(Label("组播地址", this), 0, 0);
    grid->addWidget(m_addressEdit, 0, 1);
    grid->addWidget(Label("（224.0.0.3 --  \n  239.255.255.255）", this), 0, 2);
    grid->addWidget(Label("端口", this), 1, 0);
    grid->addWidget(m_portEdit, 1, 1);
    grid->addWidget(Label("一般是9000以上的整数", this), 1, 2);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QString::fromUtf8("确 定"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(QString::fromUtf8("取 消"), QDialogButtonBox::RejectRole);
    // The OK button leads to the checking accept() below, not straight to closing the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgBroadcast::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgBroadcast::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(line);
    layout->addWidget(Label("注意：", this));
    layout->addWidget(Label(kNote, this));
    layout->addWidget(buttons);
}

// Checks the address first, then the port. Each failure shows one message and returns with the
// dialog still open, so the user can correct the entry.
void CDlgBroadcast::accept()
{
    m_groupAddress = m_addressEdit->text();
    uint32_t address = 0;   // an empty control reads as 0.0.0.0
    if (!ParseDottedAddress(m_groupAddress, address))
        address = 0;
    if (address < kLowestGroup || address > kHighestGroup) {
        ShowMessageBox(QString::fromUtf8(kGroupOutOfRange), QString());
        return;
    }
    bool isNumber = false;
    // isNumber turns false for empty text, letters and numbers too large for an int. 70000 parses
    // and is caught by the range check.
    const int port = m_portEdit->text().trimmed().toInt(&isNumber);
    if (!isNumber || port < 1 || port > 65535) {
        ShowMessageBox(QString::fromUtf8(kPortOutOfRange), QString());
        return;
    }
    // The range check above guarantees that the cast loses no bits.
    m_port = static_cast<uint16_t>(port);
    QDialog::accept();
}
