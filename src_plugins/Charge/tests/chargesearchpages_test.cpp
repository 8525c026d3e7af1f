// The dispatch of the charge search pages: rights, paging, option filling,
// and pages that are not the module's own.
#include "chargesearchpages.h"
#include "cdlgsearchbalance.h"
#include "cdlgsearchchargeout.h"

#include "testbus.h"
#include "testcapture.h"
#include "testfakes.h"

#include <gtest/gtest.h>

// The real pages counting their calls: without a meta-object of their own
// they keep their class names, by which the dispatch knows them.
template <class Page>
class CCountingPage : public Page {
public:
    CCountingPage() : Page(&CTestBus::BusSend) {}
    void Run(int32_t *page) override { runs << *page; }
    void FillOptions() override { ++filled; }
    QList<int> runs;
    int filled = 0;
};
// A page the module does not register, named as the dispatch knows it.
class CDlgSearchVoid : public CChargeSearchPage {
    Q_OBJECT
public:
    void Run(int32_t *page) override { runs << *page; }
    QList<int> runs;
};

namespace {

TEST(ChargeSearchPagesTest, PagesRunWithTheirRightAndPaging)
{
    CTestBus &bus = CTestBus::Instance();
    CTestFakes fakes;
    fakes.Install(bus);
    CTestCapture capture;
    CChargeSearchPages pages(&CTestBus::BusSend);
    CCountingPage<CDlgSearchBalance> balance;
    CCountingPage<CDlgSearchChargeOut> chargeOut;
    CDlgSearchVoid voided;
    CCountingPage<CDlgSearchBalance> foreign;
    for (CChargeSearchPage *page : {static_cast<CChargeSearchPage *>(&balance), static_cast<CChargeSearchPage *>(&chargeOut),
                                    static_cast<CChargeSearchPage *>(&voided)})
        pages.Add(page);

    int32_t page = 2;
    pages.Run(&balance, &page);
    EXPECT_TRUE(balance.runs.isEmpty());
    EXPECT_EQ(capture.TakeBoxTexts().size(), 1);   // the refusal

    fakes.heldRights = {231, 238};
    pages.Run(&balance, &page);
    EXPECT_EQ(balance.runs, QList<int> {2});
    EXPECT_EQ(page, 2);
    pages.Run(&chargeOut, &page);
    EXPECT_EQ(chargeOut.runs, QList<int> {2});
    EXPECT_EQ(page, 1);   // no next page
    pages.Run(&voided, &page);   // needs no right
    EXPECT_EQ(voided.runs, QList<int> {1});
    pages.Run(&foreign, &page);
    EXPECT_TRUE(foreign.runs.isEmpty());

    // Only pages with option controls fill them.
    pages.FillOptions(&balance);
    pages.FillOptions(&chargeOut);
    EXPECT_EQ(balance.filled, 0);
    EXPECT_EQ(chargeOut.filled, 1);
    bus.Exit();
}

} // namespace

#include "chargesearchpages_test.moc"
