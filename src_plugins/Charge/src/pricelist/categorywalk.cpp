// See categorywalk.h.
#include "categorywalk.h"

#include "messagebox.h"
#include "nettleby.h"

namespace CategoryWalk {

void FillCombo(Nettleby *combo, CChargeCache &cache, const QString &rootText, const QString &caption)
{
    QStandardItem *root = combo->AddString(rootText);
    const bool whole = Walk(cache, QString(), root, [combo](CCategoryRecord *category, QStandardItem *parent) {
        QStandardItem *item = combo->GetTree()->InsertItem(category->GetName(), parent);
        combo->SetItemData(item, reinterpret_cast<intptr_t>(category));
        return item;
    });
    if (!whole)
        ShowMessageBox(QStringLiteral("数据异常！"), caption);
    combo->ExpandBranch(root);
}

} // namespace CategoryWalk
