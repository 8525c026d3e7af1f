// The year of a busy chain every charge statistics benchmark runs on, made
// by the shared generator (chainyear.h) with a head office ('') and 8
// branches B1..B8: 300,000 receipts over the 365 days of 2026 (1% voided
// with their counter-receipts, 0.5% refunds, 3% priced only), 750,000
// lines, 29,999 repayments, 60,000 patients, registrations over three
// years, card operations; 40 doctors D00.., 20 nurses N00.., 16 cashiers
// C00..; payment methods 1 and 2 (医保卡, 赠券) on. The charge tables are
// brought up by the charge schema linked here, the others by their owners.
// Q8_YEAR_SCALE and Q8_YEAR_BRANCHES size it otherwise (chainyear.h).
#pragma once

#include "chargemodule.h"
#include "chargeschema.h"
#include "dayvisits.h"
#include "recordsetlease.h"

#include "gridmgr.h"

#include "benchdatabase.h"
#include "chainyear.h"
#include "testbus.h"
#include "testdatabase.h"
#include "testfakes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QStringList>

#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace ChargeYear {

constexpr int kBranches = 8;
constexpr int kPaymentMask = 1 | 2;

constexpr unsigned kParts = ChainYear::Charges | ChainYear::Repayments | ChainYear::Patients | ChainYear::Visits
                           | ChainYear::Cards;

inline ChainYear::Options YearOptions()
{
    ChainYear::Options options;
    options.lastDay = QDate(2026, 12, 31);
    QStringList branches = {QString()};
    for (int i = 1; i <= kBranches; ++i)
        branches << QStringLiteral("B%1").arg(i);
    options.branches = ChainYear::Branches(branches);
    return options;
}

// The modules owning the tables the charge schema does not, loaded on the
// test bus before the host's start-up; false when one is missing.
inline bool LoadOwners()
{
    return ChainYear::LoadOwners(kParts & ~(ChainYear::Charges | ChainYear::Repayments));
}

// The head office of the chain on the test bus: its branches, the clock on
// the year's last day, the user C00, staff names and every right asked.
inline void AnswerTheChain(DOMAIN_LIST &domains, CTestFakes &fakes)
{
    CTestBus &bus = CTestBus::Instance();
    const QStringList branches = YearOptions().branches.mid(1);
    for (qsizetype i = 0; i < branches.size(); ++i)
        domains.push_back(new DOMAIN_ITEM{branches[i], QString(), QStringLiteral("%1店").arg(i + 1), 4 << 16, 0,
                                          QString()});
    fakes.staffNamePrefix = QStringLiteral("员工");
    fakes.Install(bus, CTestFakes::Rights | CTestFakes::StaffNames);
    bus.AddHandler(PM_HOST_NOW, [](intptr_t a, intptr_t) {
        *reinterpret_cast<QDateTime *>(a) = QDateTime(QDate(2026, 12, 31), QTime(18, 0));
    });
    bus.AddHandler(PM_USER_GET_ID, [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = "C00"; });
    bus.AddHandler(PM_HOST_IS_HEAD_OFFICE, [](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = 1; });
    bus.AddHandler(PM_ORG_GET_DOMAINS,
                   [&domains](intptr_t, intptr_t b) { *reinterpret_cast<DOMAIN_LIST **>(b) = &domains; });
    bus.AddHandler(PM_ORG_GET_NAME, [&domains](intptr_t a, intptr_t b) {
        const QString id = QString::fromUtf8(reinterpret_cast<const char *>(a));
        for (const DOMAIN_ITEM *domain : domains)
            if (domain->id == id)
                *reinterpret_cast<QString *>(b) = domain->name;
    });
    bus.AddHandler(PM_STAFF_SECTION_ALLOWED, [](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = 1; });
}

// One table brought up by its owner: the other modules' tables on the bus,
// the charge tables (those of the year and any a benchmark adds) here.
inline void UpgradeTable(IDbRecordset *rs, const char *table)
{
    if (ChainYear::Tables(kParts & ~(ChainYear::Charges | ChainYear::Repayments)).contains(QLatin1String(table)))
        ChainYear::UpgradeOnBus(rs, table);
    else
        ChargeSchema::Upgrade(rs, table, 0);
}

using ChainYear::SetPool;

// Brings every table up and fills it (or takes the kept year, Q8_YEAR_KEEP);
// false, the server's error printed, when a step fails. The charge module
// linked here makes its summaries again as its login does.
inline bool Fill(CTestDatabase &db, CChargeModule &module)
{
    ChainYear::Options options = YearOptions();
    options.rearm = [&module] {
        module.OnUserLogin();
        module.Summaries().Wait();
        // The patients' module's login makes the visits' summary again, which the visit counts read.
        CRecordsetLease rs(&CTestBus::BusSend);
        if (rs)
            DayVisits::Summary().Rearm(rs.Get());
    };
    const bool filled = ChainYear::Fill(db, kParts, options, &UpgradeTable);
    std::printf("measured at a buffer pool of %s MB\n",
                qPrintable(db.Value(QStringLiteral("select @@innodb_buffer_pool_size div 1048576"))));
    return filled;
}

// The year on a database of its own name at the head office, the charge
// module started with the year's payment methods.
struct World {
    std::unique_ptr<CTestDatabase> db;
    std::unique_ptr<CChargeModule> module;
    CTestFakes fakes;
    DOMAIN_LIST domains;

    bool Prepare(const QString &database)
    {
        db = BenchDatabase::Open(database);
        if (!db)
            return false;
        AnswerTheChain(domains, fakes);
        if (!LoadOwners())
            return false;
        CTestBus::Instance().RunHostInit();
        module = std::make_unique<CChargeModule>(&CTestBus::BusSend, nullptr);
        uint8_t proceed = 1;
        module->OnHostInit(&proceed);
        module->Cache().SetPaymentMask(kPaymentMask);
        module->Cache().GetPaymentMethods(true);
        QElapsedTimer timer;
        timer.start();
        if (!Fill(*db, *module))
            return false;
        std::printf("the year filled in %.1f s\n", timer.elapsed() / 1000.0);
        return true;
    }
};

// The process's peak resident memory so far.
inline double PeakMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// A line of /proc/self/status in MB ("VmRSS", "VmHWM").
inline double StatusMb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// A window's workbook of a range written through its export (which asks
// the file chooser): time, size and what the export adds to the resident
// memory at its peak (the fill's freed memory given back and the peak
// mark reset first, so the year's fill does not hide it).
inline void TimeWorkbook(const char *range, const std::function<bool()> &exportRange)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("range.xlsx"));
    CGridMgr::SetExportFileChooser([path] { return path; });
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    const double before = StatusMb("VmRSS");
    QElapsedTimer timer;
    timer.start();
    const bool written = exportRange();
    std::printf("导出Excel %s %s in %.1f ms, %.1f MB, peak +%.0f MB over %.0f MB\n", range,
                written ? "written" : "FAILED", timer.nsecsElapsed() / 1e6, QFileInfo(path).size() / 1048576.0,
                StatusMb("VmHWM") - before, before);
    CGridMgr::SetExportFileChooser(nullptr);
}

} // namespace ChargeYear
