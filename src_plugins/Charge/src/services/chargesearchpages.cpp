/*
 * Makes the charge module's search pages, registers them with the search host and passes the
 * host's calls on to them. Register creates the pages and adds them to m_pages, the list by which
 * Run and FillOptions recognise a widget as their own, so it has to come before either can do
 * anything. What a recognised page may do is then read from a table keyed by its class name.
 * Ownership lies in m_owned alone; m_pages holds plain pointers.
 */
#include "chargesearchpages.h"

#include "cdlgsearchbalance.h"
#include "cdlgsearchbillno.h"
#include "cdlgsearchchargeout.h"
#include "cdlgsearchdebt.h"
#include "cdlgsearchdoctor.h"
#include "cdlgsearchfee.h"
#include "cdlgsearchnote.h"
#include "cdlgsearchtotal.h"

#include "checkright.h"

#include <QApplication>

#include <cstring>

namespace {

// Each page by its class: the right it needs (0: none), whether it runs
// without paging, whether it has option controls to fill.
struct PageRule {
    // Compared with the name from the page's meta-object, so it must be spelled exactly like the
    // class, and renaming a class means changing it here too.
    const char *className;
    int right;
    bool single;
    bool options;
};
// A page whose class has no row here is neither run nor filled, even when it was registered.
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

constexpr char kChargeSearchSeparator[] = "----------------------";

} // namespace

void CChargeSearchPage::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The flag is set before InitPage, so a show event arriving during it does not start the page
    // twice. Later showings keep what the user entered.
    if (!m_started) {
        m_started = true;
        InitPage();
    }
}

CChargeSearchPages::CChargeSearchPages(PFN_BUS_SEND busSend)
    : m_busSend(busSend)
{
}

CChargeSearchPages::~CChargeSearchPages() = default;

// Pages are widgets: a host without a widget application has no search window.
void CChargeSearchPages::Register()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // A repeated call registers the same widgets again instead of making a second set.
    if (m_owned.empty()) {
        m_owned.push_back(std::make_unique<CDlgSearchBillNo>(m_busSend));
        m_owned.push_back(std::make_unique<CDlgSearchBalance>(m_busSend));
        m_owned.push_back(std::make_unique<CDlgSearchTotal>(m_busSend));
        m_owned.push_back(std::make_unique<CDlgSearchFee>(m_busSend));
        m_owned.push_back(std::make_unique<CDlgSearchDoctor>(m_busSend));
        m_owned.push_back(std::make_unique<CDlgSearchNote>(m_busSend));
        m_owned.push_back(std::make_unique<CDlgSearchChargeOut>(m_busSend));
        m_owned.push_back(std::make_unique<CDlgSearchDebt>(m_busSend));
        for (const auto &page : m_owned)
            Add(page.get());
    }
    // Matched to m_owned by position: a page inserted above needs its caption at the same place
    // here, and more pages than captions would read past the end.
    const char *const captions[] = {"收费票据号查询", "患者收费余额查询", "患者收费总额查询", "患者收费金额查询",
                                    "医生与收款员查询", "患者收费备注查询", "收款员出款查询", "单次欠费查询"};
    const SEARCH_PAGE separator{kChargeSearchSeparator, nullptr};
    BusSend<PM_SEARCH_REGISTER_PAGE>(m_busSend, &separator, 0);
    for (size_t i = 0; i < m_owned.size(); ++i) {
        const SEARCH_PAGE page{captions[i], m_owned[i].get()};
        BusSend<PM_SEARCH_REGISTER_PAGE>(m_busSend, &page, 0);
    }
    BusSend<PM_SEARCH_REGISTER_PAGE>(m_busSend, &separator, 0);
}

// Compares pointers only and does not look into the widget, so any page of another module can be
// passed. Null gives nullptr.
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
    // Checked on each run, not at registration, since the pages are made before anyone has logged
    // in.
    if (rule->right != 0 && !CheckRight(m_busSend, rule->right, true))
        return;
    if (rule->single) {
        own->Run(pageNumber);
        // If the page left the number at 0, the host gets -1 back.
        --*pageNumber;   // the search window then offers no next page
        return;
    }
    own->Run(pageNumber);
}

void CChargeSearchPages::FillOptions(QWidget *page)
{
    CChargeSearchPage *own = Own(page);
    if (const PageRule *rule = own ? RuleOf(own) : nullptr; rule && rule->options)
        own->FillOptions();
}
