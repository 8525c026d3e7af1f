// See cdlgclearselect.h.
#include "cdlgclearselect.h"

#include "messagebox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>

#include <iterator>

namespace {

// Asks for a settlement state and a settler, and closes with success only when both are chosen.
// The staff list is fetched once in the constructor and kept, because the chosen settler is a
// pointer into it; that pointer must not be used after the dialog is gone.
constexpr int kClearSelectRight = 995;

} // namespace

CDlgClearSelect::CDlgClearSelect(PFN_BUS_SEND busSend, QWidget *parent)
    : QDialog(parent)
    , m_states(new QComboBox(this))
    , m_settlers(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("结算操作"));
    m_states->setObjectName(QStringLiteral("2002"));
    m_settlers->setObjectName(QStringLiteral("1106"));
    for (const auto &[text, state] : {std::pair{"未结算", 0}, {"已对账", 1}, {"结算完毕", 2}})
        m_states->addItem(QString::fromUtf8(text), state);
    // Nothing is preselected, so the user has to pick a state; accept tests for this -1.
    m_states->setCurrentIndex(-1);
    BusSend<PM_STAFF_LIST_WITH_RIGHT>(busSend, kClearSelectRight, &m_workers);
    for (const WORKER_ITEM &worker : m_workers)
        m_settlers->addItem(worker.name, worker.id);
    m_settlers->setCurrentIndex(m_workers.empty() ? -1 : 0);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("结算状态"), m_states);
    form->addRow(QStringLiteral("结算人"), m_settlers);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确 定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取 消"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgClearSelect::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgClearSelect::reject);
}

void CDlgClearSelect::accept()
{
    if (m_states->currentIndex() < 0) {
        ShowMessageBox(QStringLiteral("请选择结算状态！"), QStringLiteral("提示"));
        return;
    }
    m_state = m_states->currentData().toInt();
    // The combo was filled in list order, so its index is also the position in m_workers: index 1
    // is the second worker.
    if (const int chosen = m_settlers->currentIndex(); chosen >= 0 && chosen < int(m_workers.size()))
        m_settler = &*std::next(m_workers.begin(), chosen);
    // Still null when nobody holds the right, since the combo is then empty with index -1.
    if (!m_settler) {
        ShowMessageBox(QStringLiteral("请选择结算人！"), QStringLiteral("提示"));
        return;
    }
    QDialog::accept();
}
