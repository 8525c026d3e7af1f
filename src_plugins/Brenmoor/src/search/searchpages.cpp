/*
 * Owns the search pages, announces each to the search window over the bus, and routes later
 * requests back to them. Run and Shown find the page by comparing widget pointers, so a widget
 * that is none of these passes through without effect. Paged and unpaged pages differ in who
 * changes the page number: the page's own Query, or the wrapper here.
 */
#include "searchpages.h"

#include "csearchbyaddress.h"
#include "csearchbyaimandstate.h"
#include "csearchbyfirstdoctor.h"
#include "csearchbyfriend.h"
#include "csearchbylastdate.h"
#include "csearchbyname.h"
#include "csearchbynote.h"
#include "csearchbyphone.h"
#include "csearchbyworkunit.h"
#include "csearchpatlog.h"
#include "csearchbybirthday.h"
#include "patientbus.h"

namespace {

// Unpaged pages run one query; the lowered number tells the window it saw the last page.
template <class Page>
bool RunUnpaged(Page *own, QWidget *page, int *pageNumber)
{
    // False lets the chain in Run try the next page.
    if (page != own)
        return false;
    own->Query();
    // A request for screen 3 goes back as 2; a caller that passed no number gets the query alone.
    if (pageNumber)
        --*pageNumber;
    return true;
}

template <class Page>
bool RunPaged(Page *own, QWidget *page, int *pageNumber)
{
    if (page != own)
        return false;
    // Query works through its pointer, so a caller without a number gets a throwaway one that
    // starts at 0.
    int ignored = 0;
    own->Query(pageNumber ? pageNumber : &ignored);
    return true;
}

} // namespace

CSearchPages::CSearchPages()
    : m_byName(std::make_unique<CSearchByName>())
    , m_byAddress(std::make_unique<CSearchByAddress>())
    , m_byPhone(std::make_unique<CSearchByPhone>())
    , m_byFirstDoctor(std::make_unique<CSearchByFirstDoctor>())
    , m_byFriend(std::make_unique<CSearchByFriend>())
    , m_byLastDate(std::make_unique<CSearchByLastDate>())
    , m_byBirthday(std::make_unique<CSearchByBirthday>())
    , m_byNote(std::make_unique<CSearchByNote>())
    , m_byAimAndState(std::make_unique<CSearchByAimAndState>())
    , m_byWorkUnit(std::make_unique<CSearchByWorkUnit>())
    , m_patlog(std::make_unique<CSearchPatlog>())
{
}

CSearchPages::~CSearchPages() = default;

void CSearchPages::Register()
{
    // The entries last only until Register returns, while the widgets they point to live as long
    // as this object.
    const SEARCH_PAGE pages[] = {
        {"姓名查询", m_byName.get()},
        {"地址查询", m_byAddress.get()},
        {"联系电话查询", m_byPhone.get()},
        {"初诊日期、初诊医生查询", m_byFirstDoctor.get()},
        {"陪同人查询", m_byFriend.get()},
        {"最后一次就诊日期查询", m_byLastDate.get()},
        {"患者生日查询", m_byBirthday.get()},
        {"患者备注查询", m_byNote.get()},
        {"患者状态/分类查询", m_byAimAndState.get()},
        {"工作单位查询", m_byWorkUnit.get()},
        {"挂号记录查询", m_patlog.get()},
    };
    for (const SEARCH_PAGE &page : pages)
        BusSend<PM_SEARCH_REGISTER_PAGE>(PatientBus(), &page, 0);
}

void CSearchPages::Run(QWidget *page, int *pageNumber)
{
    if (!page)
        return;
    // The chain stops at the first page that matches, so a request runs one query at most. A new
    // page must be added here as well as in Register, under the wrapper that fits its Query
    // signature.
    RunUnpaged(m_byName.get(), page, pageNumber) || RunUnpaged(m_byAddress.get(), page, pageNumber) ||
        RunUnpaged(m_byPhone.get(), page, pageNumber) || RunUnpaged(m_byWorkUnit.get(), page, pageNumber) ||
        RunUnpaged(m_byBirthday.get(), page, pageNumber) || RunUnpaged(m_byNote.get(), page, pageNumber) ||
        RunUnpaged(m_byFriend.get(), page, pageNumber) || RunPaged(m_byLastDate.get(), page, pageNumber) ||
        RunPaged(m_byFirstDoctor.get(), page, pageNumber) || RunPaged(m_byAimAndState.get(), page, pageNumber) ||
        RunPaged(m_patlog.get(), page, pageNumber);
}

void CSearchPages::Shown(QWidget *page)
{
    if (page && page == m_byFirstDoctor.get())
        m_byFirstDoctor->FillDoctors();
    else if (page && page == m_patlog.get())
        m_patlog->FillLists();
}
