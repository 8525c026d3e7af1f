// See cdlgtasktype.h.
#include "cdlgtasktype.h"

#include "smsmodule.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

// Lists the registered task kinds with each kind's number as item data; accept sends the chosen
// number over the bus with a null task and then closes the dialog.
CDlgTaskType::CDlgTaskType(CSmsModule &module, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
{
    setWindowTitle(QStringLiteral("选择新增的短信任务类型"));
    setObjectName(QStringLiteral("CDlgTaskType"));
    auto *layout = new QVBoxLayout(this);
    m_kinds = new QComboBox;
    m_kinds->setObjectName(QStringLiteral("kinds"));
    for (const CSmsLists::Kind &kind : m_module.Lists().Kinds())
        m_kinds->addItem(kind.name, kind.kind);
    // Starts with no kind selected, so the user has to choose one deliberately.
    m_kinds->setCurrentIndex(-1);
    layout->addWidget(m_kinds);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgTaskType::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgTaskType::reject);
    layout->addWidget(buttons);
}

void CDlgTaskType::accept()
{
    // The index is -1 until a kind is chosen; OK then sends nothing and the dialog stays open.
    if (m_kinds->currentIndex() < 0)
        return;
    BusSend<PM_SMS_EDIT_TASK>(m_module.BusSend(), nullptr, m_kinds->currentData().toInt());
    QDialog::accept();
}
