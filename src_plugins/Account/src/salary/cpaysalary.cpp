/*
 * Runs the dialog that pays one month to the ticked workers. The constructor builds year and month
 * boxes and a checkable tree of active workers, each ticked at the start. On OK, accept turns the
 * ticks into a map from worker id to a flag, which starts true and becomes false where the user
 * agrees to update a month already paid. ConfirmUpdates drops the workers the user declines, and
 * what is left goes to SalaryPayment::Pay with the month. Success closes the dialog; the other
 * results show a message and leave it open.
 */
#include "cpaysalary.h"

#include "salarypayment.h"

#include "messagebox.h"
#include "savepass.h"
#include "savewait.h"
#include "systemtexts.h"
#include "workername.h"

#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QTreeWidget>

CPaySalary::CPaySalary(PFN_BUS_SEND busSend, QWidget *parent)
    : QDialog(parent)
    , m_busSend(busSend)
{
    setWindowTitle(QStringLiteral("发工资"));
    setObjectName(QStringLiteral("paySalary"));
    auto *layout = new QFormLayout(this);
    const QDate today = QDate::currentDate();
    m_yearBox = new QComboBox(this);
    m_yearBox->setObjectName(QStringLiteral("year"));
    m_yearBox->setEditable(true);
    // Five years either side of the current one: in 2024 the list runs from 2019 to 2029. The box
    // is editable, so accept has to check the text itself.
    for (int year = today.year() - 5; year <= today.year() + 5; ++year)
        m_yearBox->addItem(QString::number(year));
    m_yearBox->setCurrentText(QString::number(today.year()));
    m_monthBox = new QComboBox(this);
    m_monthBox->setObjectName(QStringLiteral("month"));
    // Padded to two digits, so March is 03 and the month key joined in accept reads 202403 for
    // March 2024.
    for (int month = 1; month <= 12; ++month)
        m_monthBox->addItem(QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')));
    m_monthBox->setCurrentIndex(today.month() - 1);
    layout->addRow(QStringLiteral("年份"), m_yearBox);
    layout->addRow(QStringLiteral("月份"), m_monthBox);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("workers"));
    m_tree->setHeaderHidden(true);
    layout->addRow(m_tree);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CPaySalary::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPaySalary::reject);
    layout->addRow(buttons);
    // Filled before itemChanged is connected, so ticking the fresh items does not run
    // OnItemChanged.
    FillWorkers();
    connect(m_tree, &QTreeWidget::itemChanged, this, &CPaySalary::OnItemChanged);
}

void CPaySalary::FillWorkers()
{
    auto *root = new QTreeWidgetItem(m_tree, QStringList{QStringLiteral("员工姓名")});
    root->setCheckState(0, Qt::Checked);
    ::BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, 0, &m_workers);
    for (const WORKER_ITEM &worker : m_workers) {
        auto *item = new QTreeWidgetItem(root, QStringList{worker.name});
        item->setCheckState(0, Qt::Checked);
        item->setData(0, Qt::UserRole, worker.id);
    }
    root->setExpanded(true);
}

// The root ticks or unticks every worker; a worker ticked ticks the root
// only when every worker listed after it is ticked.
void CPaySalary::OnItemChanged(QTreeWidgetItem *item)
{
    if (m_spreading)
        return;
    // Setting a check state emits itemChanged at once, which calls this method again; the flag
    // makes those nested calls return.
    m_spreading = true;
    QTreeWidgetItem *root = m_tree->topLevelItem(0);
    const Qt::CheckState state = item->checkState(0);
    if (item == root) {
        for (int i = 0; i < root->childCount(); ++i)
            root->child(i)->setCheckState(0, state);
    } else if (state == Qt::Unchecked) {
        root->setCheckState(0, Qt::Unchecked);
    } else {
        bool laterTicked = true;
        for (int i = root->indexOfChild(item) + 1; i < root->childCount(); ++i)
            laterTicked = laterTicked && root->child(i)->checkState(0) == Qt::Checked;
        root->setCheckState(0, laterTicked ? Qt::Checked : Qt::Unchecked);
    }
    m_spreading = false;
}

// Only the workers shown count: none while the root is folded.
QStringList CPaySalary::CheckedWorkers() const
{
    QStringList workers;
    QTreeWidgetItem *root = m_tree->topLevelItem(0);
    if (!root || !root->isExpanded())
        return workers;
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->checkState(0) == Qt::Checked)
            workers.append(root->child(i)->data(0, Qt::UserRole).toString());
    return workers;
}

// Asked before the payment's transaction opens: no lock waits on a box.
bool CPaySalary::ConfirmUpdates(QMap<QString, bool> &chosen) const
{
    const QString month = m_year + m_month;
    // The loop runs over the list WorkersPaid returned, so removing entries from chosen inside it
    // does not disturb it. With A and B chosen and A already paid, a yes leaves A false and B
    // true, a no leaves B alone.
    for (const QString &worker : SalaryPayment::WorkersPaid(m_busSend, chosen.keys(), month)) {
        const QString question = QStringLiteral("是否更新员工“%1” %2年%3月的工资记录?")
                                     .arg(GetWorkerName(m_busSend, worker), m_year, m_month);
        if (ShowMessageBox(question, QStringLiteral("提示"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
            == QMessageBox::Yes)
            chosen[worker] = false;
        else
            chosen.remove(worker);
    }
    // False when every choice was declined; accept then ends without a message.
    return !chosen.isEmpty();
}

void CPaySalary::accept()
{
    const CSavePass pass(this);
    if (!pass)
        return;
    m_year = m_yearBox->currentText();
    m_month = m_monthBox->currentText();
    bool number = false;
    const int year = m_year.toInt(&number);
    // 1900 to 2050 are accepted; text that is no number fails as well.
    if (!number || year < 1900 || year >= 2051) {
        ShowMessageBox(QStringLiteral("时间设置非法"), QStringLiteral("提示"));
        return;
    }
    QMap<QString, bool> chosen;
    for (const QString &worker : CheckedWorkers())
        chosen.insert(worker, true);
    if (chosen.isEmpty()) {
        ShowMessageBox(QStringLiteral("请选择员工！"), QStringLiteral("提示"));
        return;
    }
    if (!SalaryPayment::AnyStandard(m_busSend, chosen.keys())) {
        ShowMessageBox(QStringLiteral("所选员工都没有设置薪资标准，请先在“员工薪资”中设置！"), QStringLiteral("提示"));
        return;
    }
    if (!ConfirmUpdates(chosen))
        return;
    QString paidElsewhere;
    // The dialog stays painted while the payment waits for the server.
    const PFN_BUS_SEND busSend = m_busSend;
    const QString month = m_year + m_month;
    CSaveWait wait(this, busSend);
    // The lambda works on locals, not on members of the dialog. It holds them by reference, so
    // chosen, month and paidElsewhere must live until RunFor returns.
    const SalaryPayment::Result paid = wait.RunFor<SalaryPayment::Result>(
        [&] { return SalaryPayment::Pay(busSend, chosen, month, &paidElsewhere); }, {SalaryPayment::Result::Failed});
    switch (paid) {
    case SalaryPayment::Result::Done:
        QDialog::accept();
        return;
    case SalaryPayment::Result::PaidElsewhere:
        // The dialog stays open, so a further OK can ask about this worker through ConfirmUpdates
        // now that the month is paid.
        ShowMessageBox(QStringLiteral("员工“%1” %2年%3月的工资刚由其他工作站发放，请重新确认！")
                           .arg(GetWorkerName(m_busSend, paidElsewhere), m_year, m_month),
                       QStringLiteral("提示"));
        return;
    case SalaryPayment::Result::Failed:
        ShowMessageBox(wait.FailureText(), QStringLiteral("提示"));
        return;
    }
}
