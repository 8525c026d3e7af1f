// See cdlgbatchedit.h.
#include "cdlgbatchedit.h"

#include "categorywalk.h"
#include "chargemodule.h"
#include "controltext.h"

#include "chainbranches.h"
#include "messagebox.h"
#include "nettleby.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

// Builds the batch-change dialog and turns its ticks into one PriceListData::BatchChange. The
// constructor registers the controls under numeric ids in m_controls, kActions drives the five
// two-valued actions both there and in OnOK, and the lists come from the category cache and, at
// the head office, the chain's branches. OnOK checks the ticked actions, gathers their values in a
// local change, asks for confirmation and only then fills m_change and accepts. Nothing is written
// to the database here; the caller applies Change() after OK.
const char kBatchEditRoot[] = "全部/";

struct Choice {
    const char *text;
    int value;
};
// The two-valued actions: tick, caption, value list, entries, message without a choice.
struct ActionDef {
    int check;
    const char *caption;
    int list;
    Choice entries[2];
    const char *missing;
};
// The row order is part of the contract: OnOK pairs row i with the i-th pointer of its values
// array (canEdit, noDiscount, noDebt, byTeeth, stopped). The values are those of the target field,
// so negative fields look inverted: "可打折" puts 0 into noDiscount and "不可打折" puts 1.
const ActionDef kActions[] = {
    {2089, "批量修改价格是否可以浮动", 2090, {{"是", 1}, {"否", 0}}, "请选择价格是否可以浮动！"},
    {2134, "批量修改可否允许打折", 2092, {{"可打折", 0}, {"不可打折", 1}}, "请选择是否允许打折！"},
    {2135, "批量修改是否允许欠费", 2093, {{"可欠费", 0}, {"不可欠费", 1}}, "请选择是否允许欠费！"},
    {2141, "批量修改数量是否由牙位决定", 2095, {{"是", 1}, {"否", 0}}, "请选择数量是否由牙位来决定！"},
    {2186, "批量修改是否启用", 2185, {{"启用", 0}, {"停用", 1}}, "请选择是否启用！"},
};

} // namespace

CDlgBatchEdit::CDlgBatchEdit(CChargeModule &module, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
{
    setWindowTitle(QStringLiteral("批量修改收费标准"));
    resize(460, 330);
    (new QLabel(QStringLiteral("对选中的收费标准做以下操作："), this))->setGeometry(10, 5, 300, 22);
    PlaceControl(m_controls, new QCheckBox(QStringLiteral("批量修改收费大类"), this), 2075, QRect(10, 35, 220, 22));
    m_categories = new Nettleby(this);
    m_categories->SubclassDlgItem(2088, this);
    PlaceControl(m_controls, m_categories, 2088, QRect(240, 35, 200, 22));
    PlaceControl(m_controls, new QCheckBox(QStringLiteral("批量修改财务大类"), this), 2076, QRect(10, 65, 220, 22));
    auto *finance = new QComboBox(this);
    PlaceControl(m_controls, finance, 2091, QRect(240, 65, 200, 22));
    int y = 95;
    for (const ActionDef &def : kActions) {
        PlaceControl(m_controls, new QCheckBox(QString::fromUtf8(def.caption), this), def.check, QRect(10, y, 220, 22));
        auto *list = new QComboBox(this);
        // The leading :: is needed because inside the class the plain name Choice means the member
        // function.
        for (const ::Choice &entry : def.entries)
            list->addItem(QString::fromUtf8(entry.text), entry.value);
        // Adding to an empty combo box selects its first entry; clearing that lets Choice() notice
        // that the user picked nothing.
        list->setCurrentIndex(-1);
        PlaceControl(m_controls, list, def.list, QRect(240, y, 200, 22));
        y += 30;
    }
    // Remembered because control 2187 and m_branches exist only in this case. Five actions from 95
    // leave y at 245 and the branch row makes it 275, so the buttons start at 255 or 285.
    m_headOffice = module.IsHeadOffice();
    if (m_headOffice) {
        AddBranchChoice(y);
        y += 30;
    }
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    PlaceControl(m_controls, ok, 1, QRect(270, y + 10, 80, 28));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    PlaceControl(m_controls, cancel, 2, QRect(360, y + 10, 80, 28));
    connect(ok, &QPushButton::clicked, this, &CDlgBatchEdit::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    CategoryWalk::FillCombo(m_categories, module.Cache(), QString::fromUtf8(kBatchEditRoot), windowTitle());
    for (CCategoryRecord *category : module.Cache().GetCategories(true)) {
        // Type -1 marks a finance category, the value CDlgCategory stores for that kind.
        if (category->GetType() == -1)
            finance->addItem(category->GetName(), QVariant::fromValue<void *>(category));
    }
    finance->model()->sort(0);
    finance->setCurrentIndex(-1);
}

void CDlgBatchEdit::AddBranchChoice(int y)
{
    PlaceControl(m_controls, new QCheckBox(QStringLiteral("批量添加所属门店"), this), 2187, QRect(10, y, 220, 22));
    m_branches = new Nettleby(this);
    m_branches->SubclassDlgItem(1114, this);
    m_branches->SetHasCheckboxes(true);
    PlaceControl(m_controls, m_branches, 1114, QRect(240, y, 200, 22));
    QStandardItem *root = m_branches->AddString(QString::fromUtf8(kBatchEditRoot));
    m_branches->SetItemData(m_branches->GetTree()->InsertItem(QStringLiteral("总部"), root), 0);
    // Item data: 0 the head office, else the branch's place in the list plus one.
    m_branchList = ChainBranches::List(m_module.BusSend());
    for (qsizetype i = 0; i < m_branchList.size(); ++i)
        m_branches->SetItemData(m_branches->GetTree()->InsertItem(m_branchList[i].name, root), intptr_t(i + 1));
    m_branches->SelectString(QString::fromUtf8(kBatchEditRoot));
    m_branches->ExpandBranch(root);
}

QStringList CDlgBatchEdit::TickedBranches() const
{
    QStringList ids;
    for (QStandardItem *item = m_branches->GetFirstCheckedItem(); item; item = m_branches->GetNextCheckedItem(item)) {
        if (!item->parent())
            continue;   // the root
        const intptr_t place = m_branches->GetItemData(item);
        // Place 1 is m_branchList[0], so the list must keep its order while the dialog is open.
        // Ticking "总部" and the second branch gives an empty id and m_branchList[1].id.
        ids << (place > 0 && place <= m_branchList.size() ? m_branchList[place - 1].id : QString());
    }
    return ids;
}

bool CDlgBatchEdit::Ticked(int id) const
{
    auto *box = static_cast<QCheckBox *>(Control(id));
    // Control() gives null for an id that was not created, and that counts as not ticked.
    return box && box->isChecked();
}

int CDlgBatchEdit::Choice(int listId, const char *missing)
{
    auto *list = static_cast<QComboBox *>(Control(listId));
    if (list->currentIndex() < 0) {
        ShowMessageBox(QString::fromUtf8(missing), windowTitle());
        // -1 cannot be mistaken for a choice, since the entries in kActions hold only 0 and 1.
        return -1;
    }
    return list->currentData().toInt();
}

void CDlgBatchEdit::OnOK()
{
    bool any = Ticked(2075) || Ticked(2076) || (m_headOffice && Ticked(2187));
    for (const ActionDef &def : kActions)
        any = any || Ticked(def.check);
    if (!any) {
        ShowMessageBox(QStringLiteral("请至少选中一种批量修改内容进行更新！"), windowTitle());
        return;
    }
    // Filled locally so that a return on a missing choice or a cancelled question leaves m_change
    // as it was.
    PriceListData::BatchChange change;
    if (Ticked(2075)) {
        auto *category = reinterpret_cast<CCategoryRecord *>(m_categories->GetItemData(m_categories->GetSelectedItem()));
        if (!category) {
            ShowMessageBox(QStringLiteral("请选择收费分类！"), windowTitle());
            return;
        }
        change.category = category->GetId();
    }
    if (Ticked(2076)) {
        auto *finance = static_cast<QComboBox *>(Control(2091));
        // Unlike the charge category, a tick without a selection is accepted here and passes an
        // empty name.
        change.finance = finance->currentIndex() < 0 ? QString() : finance->currentText();
    }
    int *values[] = {&change.canEdit, &change.noDiscount, &change.noDebt, &change.byTeeth, &change.stopped};
    for (int i = 0; i < 5; ++i) {
        if (!Ticked(kActions[i].check))
            continue;
        *values[i] = Choice(kActions[i].list, kActions[i].missing);
        // Choice() has already shown the message, so the dialog just stays open for the user to
        // complete the entry.
        if (*values[i] < 0)
            return;
    }
    if (m_headOffice && Ticked(2187))
        change.branches = TickedBranches();
    if (ShowMessageBox(QStringLiteral("确定要更新选中的收费标准吗？"), windowTitle(),
                       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question) != QMessageBox::Ok)
        return;
    m_change = change;
    accept();
}
