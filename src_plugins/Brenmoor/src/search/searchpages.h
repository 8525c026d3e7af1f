// The eleven patient pages of the combined search window: one object each
// for the whole run, registered at start-up and run when the window asks.
#pragma once

#include <QWidget>

#include <memory>

class CSearchByName;
class CSearchByAddress;
class CSearchByPhone;
class CSearchByFirstDoctor;
class CSearchByFriend;
class CSearchByLastDate;
class CSearchByBirthday;
class CSearchByNote;
class CSearchByAimAndState;
class CSearchByWorkUnit;
class CSearchPatlog;

class CSearchPages {
public:
    CSearchPages();
    ~CSearchPages();
    CSearchPages(const CSearchPages &) = delete;
    CSearchPages &operator=(const CSearchPages &) = delete;

    void Register();
    // PM_SEARCH_RUN_PAGE: pages of other modules are left alone.
    void Run(QWidget *page, int *pageNumber);
    // PM_SEARCH_PAGE_SHOWN.
    void Shown(QWidget *page);

private:
    std::unique_ptr<CSearchByName> m_byName;
    std::unique_ptr<CSearchByAddress> m_byAddress;
    std::unique_ptr<CSearchByPhone> m_byPhone;
    std::unique_ptr<CSearchByFirstDoctor> m_byFirstDoctor;
    std::unique_ptr<CSearchByFriend> m_byFriend;
    std::unique_ptr<CSearchByLastDate> m_byLastDate;
    std::unique_ptr<CSearchByBirthday> m_byBirthday;
    std::unique_ptr<CSearchByNote> m_byNote;
    std::unique_ptr<CSearchByAimAndState> m_byAimAndState;
    std::unique_ptr<CSearchByWorkUnit> m_byWorkUnit;
    std::unique_ptr<CSearchPatlog> m_patlog;
};
