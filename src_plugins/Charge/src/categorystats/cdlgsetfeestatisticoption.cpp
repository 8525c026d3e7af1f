// See cdlgsetfeestatisticoption.h.
#include "cdlgsetfeestatisticoption.h"

#include "chargemodule.h"
#include "feestatoptions.h"
#include "ticktree.h"
#include "waitedwrite.h"

#include "messagebox.h"
#include "recordsetlease.h"
#include "systemtexts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const char kCountedExplanation[] = "   在这里设置“收费分类统计”时，需要统计的收费小项。";
const char kDeductedExplanation[] =
    "   这里设置在计算医生的“完成指标”时，需要扣除的收费项目。比如，“拍片费”不纳入医生的“完成指标”，"
    "就在“拍片费”前面打上钩，这样在计算“完成指标”时，“拍片费”就不包括在内，也就是说医生提成计算不包括“拍片费”。";
const char kMedicineName[] = "药品";

} // namespace

// The mode is not the stored type number: mode 0 selects kCountedSet, which is 2, while 1 or any
// other non-zero mode selects kDeductedSet, which is 1. The title and the explanation follow the
// same test, so the three must change together.
CDlgSetFeeStatisticOption::CDlgSetFeeStatisticOption(CChargeModule &module, int mode, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
    , m_set(mode != 0 ? FeeStatOptions::kDeductedSet : FeeStatOptions::kCountedSet)
{
    setWindowTitle(mode != 0 ? QStringLiteral("完成指标设置") : QStringLiteral("统计设置"));
    auto *layout = new QVBoxLayout(this);
    m_tree = new CTickTree(this);
    m_tree->setObjectName(QStringLiteral("options"));
    m_tree->setMinimumSize(300, 360);
    layout->addWidget(m_tree);
    auto *explanation = new QLabel(QString::fromUtf8(mode != 0 ? kDeductedExplanation : kCountedExplanation), this);
    explanation->setObjectName(QStringLiteral("explanation"));
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Has to come after m_set and m_tree are set, since filling uses both.
    FillTree(module);
}

// Without a connection the tree stays empty and OK stores nothing.
void CDlgSetFeeStatisticOption::FillTree(CChargeModule &module)
{
    CRecordsetLease rs(module.BusSend());
    if (!rs)
        return;
    // Read before the tree is filled, because the callback below looks up each tick in m_stored;
    // an item without a row starts unticked.
    m_stored = FeeStatOptions::Load(rs.Get(), m_set);
    m_tree->FillWithStandards(module.Cache(), module.Standards().GetStandards(), false,
                              [this](CStandardRecord &standard) { return m_stored.value(standard.GetId(), false); });
    // Medicine is added as a root of its own, under the id by which accept() recognises it.
    m_tree->AddRoot(QString::fromUtf8(kMedicineName), FeeStatOptions::kMedicineId,
                    m_stored.value(FeeStatOptions::kMedicineId, false));
}

// Gathers the ticks of the whole tree, changed or not, and leaves it to Save to compare them with
// m_stored.
void CDlgSetFeeStatisticOption::accept()
{
    QList<FeeStatOptions::Item> items;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *root = m_tree->topLevelItem(i);
        if (CTickTree::ItemId(root) == FeeStatOptions::kMedicineId) {
            items.append({FeeStatOptions::kMedicineId, root->text(0), CTickTree::IsTicked(root)});
            continue;
        }
        // A category root is not stored itself; only its children are taken as items.
        for (int j = 0; j < root->childCount(); ++j) {
            const QTreeWidgetItem *leaf = root->child(j);
            items.append({CTickTree::ItemId(leaf), leaf->text(0), CTickTree::IsTicked(leaf)});
        }
    }
    // Save brings m_stored up to date through this reference after a successful write. After a
    // failed one it is unchanged, so the next OK finds the same differences again.
    QHash<QString, bool> &stored = m_stored;
    const int set = m_set;
    if (!WaitedWrite::Run(this, m_module.BusSend(),
                          [&](IDbRecordset *rs) { return FeeStatOptions::Save(rs, set, items, stored); }))
        return;
    QDialog::accept();
}
