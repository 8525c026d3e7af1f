// The charge module's pages of the combined search window as the search
// host calls them back: a page runs only when the user holds its right, and
// the cash-out page has no next page. The module's own pages are made and
// registered at start-up (between two separators); each derives from
// CChargeSearchPage.
#pragma once

#include "bus.h"
#include "searchwindowpage.h"

#include <QList>

#include <memory>
#include <vector>

class CChargeSearchPage : public CSearchWindowPage {
    Q_OBJECT

public:
    using CSearchWindowPage::CSearchWindowPage;
    // Runs the query into the search window's grid; *page counts from 0 and
    // is lowered when the screen was the last.
    virtual void Run(int32_t *page) = 0;
    // Fills the page's option controls (doctors, notes, …) when it is shown.
    virtual void FillOptions() {}

protected:
    // The page is made at the module's start, before anyone logged in: the
    // search window's first showing starts it again (dates, lists).
    void showEvent(QShowEvent *event) override;
    virtual void InitPage() { FillOptions(); }

private:
    bool m_started = false;
};

class CChargeSearchPages {
public:
    explicit CChargeSearchPages(PFN_BUS_SEND busSend);
    ~CChargeSearchPages();

    void Add(CChargeSearchPage *page) { m_pages.append(page); }
    // PM_HOST_INIT: the module's pages made once and registered in their order.
    void Register();
    // PM_SEARCH_RUN_PAGE: another module's page, or an unknown one, is left alone.
    void Run(QWidget *page, int32_t *pageNumber);
    // PM_SEARCH_PAGE_SHOWN.
    void FillOptions(QWidget *page);

private:
    CChargeSearchPage *Own(QWidget *page) const;

    PFN_BUS_SEND m_busSend;
    QList<CChargeSearchPage *> m_pages;
    std::vector<std::unique_ptr<CChargeSearchPage>> m_owned;   // live as long as the module
};
