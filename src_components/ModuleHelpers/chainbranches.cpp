#include "chainbranches.h"

#include <QComboBox>

namespace ChainBranches {

namespace {

constexpr int kChainBranchOrganisation = 4;
constexpr int kChainBranchHidden = 1;

} // namespace

QList<Branch> List(PFN_BUS_SEND busSend)
{
    QList<Branch> branches;
    DOMAIN_LIST *domains = nullptr;
    BusSend<PM_ORG_GET_DOMAINS>(busSend, 0, &domains);
    if (!domains)
        return branches;
    // Copies: the directory may reload its cache while a window is open.
    for (const DOMAIN_ITEM *domain : *domains) {
        if (domain && (domain->kind >> 16) == kChainBranchOrganisation && !(domain->attribute & kChainBranchHidden))
            branches.append({domain->id, domain->name});
    }
    return branches;
}

void FillList(PFN_BUS_SEND busSend, QComboBox *list)
{
    list->clear();
    list->addItem(QStringLiteral("全部"));
    for (const Branch &branch : List(busSend))
        list->addItem(branch.name, branch.id);
    list->setCurrentIndex(0);
}

} // namespace ChainBranches
