// The charge module's pages of the combined search window as the search
// host calls them back: a page runs only when the user holds its right, and
// the cash-out page has no next page. The pages themselves come with the
// search window; each derives from CChargeSearchPage and is added here.
#pragma once

#include "bus.h"

#include <QDialog>
#include <QList>

class CChargeSearchPage : public QDialog {
    Q_OBJECT

public:
    using QDialog::QDialog;
    // Runs the query into the search window's grid; page counts from 0.
    virtual void Run(int page) = 0;
    // Fills the page's option controls (doctors, notes, …) when it is shown.
    virtual void FillOptions() {}
};

class CChargeSearchPages {
public:
    explicit CChargeSearchPages(PFN_BUS_SEND busSend) : m_busSend(busSend) {}

    void Add(CChargeSearchPage *page) { m_pages.append(page); }
    // PM_SEARCH_RUN_PAGE: another module's page, or an unknown one, is left alone.
    void Run(QWidget *page, int32_t *pageNumber);
    // PM_SEARCH_PAGE_SHOWN.
    void FillOptions(QWidget *page);

private:
    CChargeSearchPage *Own(QWidget *page) const;

    PFN_BUS_SEND m_busSend;
    QList<CChargeSearchPage *> m_pages;
};
