#include "cconfigsalary.h"

#include "crename.h"
#include "salarydata.h"
#include "salaryitems.h"
#include "salarystanrecord.h"

#include "checkright.h"
#include "messagebox.h"
#include "savewait.h"
#include "systemtexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kRightSalaryItems = 813;
CConfigSalary::NameAsker salaryNameAsker;

CSalaryStanRecord *ItemOf(const QListWidgetItem *entry)
{
    return reinterpret_cast<CSalaryStanRecord *>(entry->data(Qt::UserRole).value<quintptr>());
}

QListWidgetItem *NewEntry(CSalaryStanRecord *item)
{
    auto *entry = new QListWidgetItem(item->GetName());
    entry->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(item)));
    return entry;
}

} // namespace

void CConfigSalary::SetNameAsker(NameAsker asker)
{
    salaryNameAsker = std::move(asker);
}

CConfigSalary::CConfigSalary(PFN_BUS_SEND busSend, QWidget *parent)
    : QDialog(parent)
    , m_busSend(busSend)
{
    setWindowTitle(QStringLiteral("薪资项设置"));
    setObjectName(QStringLiteral("salaryItems"));
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(BuildSide(true));
    layout->addWidget(BuildSide(false));
    FillLists();
    if (!CheckRight(m_busSend, kRightSalaryItems, true)) {
        for (QWidget *control : findChildren<QWidget *>())
            if (qobject_cast<QListWidget *>(control) || qobject_cast<QPushButton *>(control))
                control->setEnabled(false);
    }
}

QWidget *CConfigSalary::BuildSide(bool addition)
{
    auto *side = new QWidget(this);
    auto *column = new QVBoxLayout(side);
    column->addWidget(new QLabel(addition ? QStringLiteral("加项") : QStringLiteral("减项"), side));
    auto *list = new QListWidget(side);
    list->setObjectName(addition ? QStringLiteral("additions") : QStringLiteral("deductions"));
    (addition ? m_additions : m_deductions) = list;
    column->addWidget(list);
    auto *row = new QHBoxLayout;
    const struct {
        const char *caption;
        void (CConfigSalary::*action)(bool);
    } buttons[] = {{"添加", &CConfigSalary::OnAdd}, {"修改", &CConfigSalary::OnRename}, {"删除", &CConfigSalary::OnDelete}};
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(b.caption), side);
        connect(button, &QPushButton::clicked, this, [this, addition, action = b.action] { (this->*action)(addition); });
        row->addWidget(button);
    }
    column->addLayout(row);
    return side;
}

void CConfigSalary::FillLists()
{
    for (CSalaryStanRecord *item : GetSalaryItems(true))
        List(item->GetAddItem() != 0)->addItem(NewEntry(item));
}

bool CConfigSalary::AskName(QString &name)
{
    if (salaryNameAsker)
        return salaryNameAsker(name);
    CRename dialog(name, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    name = dialog.Name();
    return true;
}

void CConfigSalary::OnAdd(bool addition)
{
    QString name;
    if (!AskName(name) || name.isEmpty())
        return;
    // The list stays painted while the server keeps the write waiting.
    const PFN_BUS_SEND busSend = m_busSend;
    CSalaryStanRecord *item = nullptr;
    CSaveWait wait(this, busSend);
    if (!wait.Run([&] { return (item = SalaryData::InsertItem(busSend, name, addition)) != nullptr; })) {
        ShowMessageBox(wait.FailureText(), windowTitle());
        return;
    }
    List(addition)->addItem(NewEntry(item));
    SalaryItems::Append(item);
}

void CConfigSalary::OnRename(bool addition)
{
    QListWidgetItem *entry = List(addition)->currentItem();
    if (!entry)
        return;
    CSalaryStanRecord *item = ItemOf(entry);
    QString name = item->GetName();
    if (!AskName(name) || name == item->GetName())
        return;
    const PFN_BUS_SEND busSend = m_busSend;
    CSaveWait wait(this, busSend);
    if (TellUnwritten(wait, wait.RunWrite([&] { return SalaryData::RenameItem(busSend, item, name); })))
        entry->setText(name);
}

// False after telling why the write did not happen.
bool CConfigSalary::TellUnwritten(const CSaveWait &wait, CTableRecord::WriteResult result)
{
    if (result == CTableRecord::WriteResult::Done)
        return true;
    ShowMessageBox(result == CTableRecord::WriteResult::ChangedElsewhere ? QString::fromUtf8(SystemText::kChangedElsewhere)
                                                                          : wait.FailureText(),
                   windowTitle());
    return false;
}

void CConfigSalary::OnDelete(bool addition)
{
    QListWidgetItem *entry = List(addition)->currentItem();
    if (!entry)
        return;
    CSalaryStanRecord *item = ItemOf(entry);
    const QString question = QStringLiteral("您确实要删除工资项：“%1”吗？").arg(item->GetName());
    if (ShowMessageBox(question, QStringLiteral("提示"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
        != QMessageBox::Yes)
        return;
    const PFN_BUS_SEND busSend = m_busSend;
    CSaveWait wait(this, busSend);
    if (!TellUnwritten(wait, wait.RunWrite([&] { return SalaryData::DeleteItem(busSend, item); })))
        return;
    delete entry;
    SalaryItems::Remove(item);
}
