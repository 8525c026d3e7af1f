/*
 * Asks the directory for its list over the bus and collects pointers to the entries that pass a
 * type and an attribute test.
 */
#include "chainbranches.h"

namespace ChainBranches {

namespace {

constexpr int kChainBranchType = 4;
constexpr int kHiddenBranchBit = 1;

} // namespace

QList<const DOMAIN_ITEM *> List(PFN_BUS_SEND busSend)
{
    QList<const DOMAIN_ITEM *> branches;
    DOMAIN_LIST *domains = nullptr;
    BusSend<PM_ORG_GET_DOMAINS>(busSend, 0, &domains);
    if (!domains)
        return branches;
    for (const DOMAIN_ITEM *domain : *domains) {
        // The type sits above the low 16 bits of kind: 0x40001 >> 16 gives 4 and passes.
        if (domain && (domain->kind >> 16) == kChainBranchType && !(domain->attribute & kHiddenBranchBit))
            branches.append(domain);
    }
    return branches;
}

} // namespace ChainBranches
