#include "chargesearchpages.h"

#include "checkright.h"

#include <cstring>

namespace {

// Each page by its class: the right it needs (0: none), whether it runs
// without paging, whether it has option controls to fill.
struct PageRule {
    const char *className;
    int right;
    bool single;
    bool options;
};
const PageRule kRules[] = {
    {"CDlgSearchBalance", 231, false, false}, {"CDlgSearchFee", 237, false, false},
    {"CDlgSearchTotal", 232, false, false},   {"CDlgSearchDoctor", 233, false, true},
    {"CDlgSearchNote", 234, false, true},     {"CDlgSearchBillNo", 236, false, false},
    {"CDlgSearchChargeOut", 238, true, true}, {"CDlgSearchDebt", 243, false, true},
    {"CDlgSearchVoid", 0, false, false},
};

const PageRule *RuleOf(const CChargeSearchPage *page)
{
    const char *name = page->metaObject()->className();
    for (const PageRule &rule : kRules)
        if (std::strcmp(rule.className, name) == 0)
            return &rule;
    return nullptr;
}

} // namespace

CChargeSearchPage *CChargeSearchPages::Own(QWidget *page) const
{
    for (CChargeSearchPage *own : m_pages)
        if (page && own == page)
            return own;
    return nullptr;
}

void CChargeSearchPages::Run(QWidget *page, int32_t *pageNumber)
{
    CChargeSearchPage *own = Own(page);
    const PageRule *rule = own ? RuleOf(own) : nullptr;
    if (!rule || !pageNumber)
        return;
    if (rule->right != 0 && !CheckRight(m_busSend, rule->right, true))
        return;
    if (rule->single) {
        own->Run(0);
        --*pageNumber;   // the search window then offers no next page
        return;
    }
    own->Run(*pageNumber);
}

void CChargeSearchPages::FillOptions(QWidget *page)
{
    CChargeSearchPage *own = Own(page);
    if (const PageRule *rule = own ? RuleOf(own) : nullptr; rule && rule->options)
        own->FillOptions();
}
