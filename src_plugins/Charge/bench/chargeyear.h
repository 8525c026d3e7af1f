// The year of a busy chain every charge statistics benchmark runs on: a head
// office ('') with 8 branches B1..B8; 300,000 receipts over the 365 days of
// 2026 (1% voided with their counter-receipts, 0.5% refunds, 3% priced
// only), 750,000 lines, 30,000 repayments, 60,000 patients, 280,000
// registrations, 50,000 card operations; 40 doctors D00.., 20 nurses N00..,
// 16 cashiers C00..; payment methods 1 and 2 (医保卡, 赠券) on. Filled by SQL
// on the fixture server, each table brought up by its owner's upgrade steps.
#pragma once

#include "chargemodule.h"
#include "chargeschema.h"

#include "gridmgr.h"

#include "benchdatabase.h"
#include "testbus.h"
#include "testdatabase.h"
#include "testfakes.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QStringList>

#include <sys/resource.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace ChargeYear {

constexpr int kBranches = 8;
constexpr int kPaymentMask = 1 | 2;

// Day seq%365 of 2026; ids hex and zero-padded, as the modules write them.
inline QStringList Statements()
{
    // Placeholders by name: the statements are full of '%'.
    const QStringList statements = {
        // seq%100: 1-3 priced only, 50 voided; seq%200=7 a refund. Payment by seq%5.
        "INSERT INTO receipt(id,fid,Client,Server,Business,Receiver,section,date,oper_time,type,ispayed,iscancel,"
        "fee_total,fee_need,payBefore,fee_fact,fact_cash,fact_card,fact_creditcard,banknote,fact_ybcard,"
        "fact_gift,dividend) "
        "SELECT {id}, seq, lpad(hex(seq%60000),20,'0'), concat('D',lpad(seq%40,2,'0')), "
        "concat('N',lpad(seq%20,2,'0')), concat('C',lpad(seq%16,2,'0')), "
        "IF(seq%9=0,'',concat('B',seq%9)), date_format({day},'%Y%m%d'), {time}, "
        "IF(seq%200=7,3,0), seq%100 NOT IN (1,2,3), seq%100=50, t.total*t.sgn, t.need*t.sgn, t.prior*t.sgn, "
        "t.fact*t.sgn, IF(seq%5=0,t.fact*t.sgn,0), IF(seq%5=1,t.fact*t.sgn,0), IF(seq%5=2,t.fact*t.sgn,0), "
        "IF(seq%5=2,ELT(1+seq%3,'工行','建行',''),''), IF(seq%5=3,t.fact*t.sgn,0), "
        "IF(seq%5=4,t.fact*t.sgn,0), round(t.fact*t.sgn*0.05,2) "
        "FROM (SELECT seq, 100+seq%500 AS total, 100+seq%500-seq%20 AS need, IF(seq%50=0,30,0) AS prior, "
        "IF(seq%100 IN (1,2,3),0,100+seq%500-seq%20+IF(seq%50=0,30,0)-IF(seq%25=0,50,0)) AS fact, "
        "IF(seq%200=7,-1,1) AS sgn FROM (SELECT CAST(seq AS SIGNED) AS seq FROM seq_1_to_300000) u) t",
        // The counter-receipts of the voided ones.
        "INSERT INTO receipt(id,fid,Client,Server,Business,Receiver,section,date,oper_time,type,ispayed,iscancel,"
        "fee_total,fee_need,payBefore,fee_fact,fact_cash,fact_card,fact_creditcard,banknote,fact_ybcard,"
        "fact_gift,dividend) SELECT concat('V',substr(id,2)), concat('V',fid), Client, Server, Business, "
        "Receiver, section, date, oper_time, type, ispayed, 1, -fee_total, -fee_need, -payBefore, -fee_fact, "
        "-fact_cash, -fact_card, -fact_creditcard, banknote, -fact_ybcard, -fact_gift, -dividend "
        "FROM receipt WHERE iscancel=1",
        // Two or three lines a receipt, in the receipt's branch.
        "INSERT INTO detail(id,receipt,category,name,unit,price,quantity,section) SELECT {id}, "
        "lpad(hex(1+seq%300000),20,'0'), seq%30, concat('项目',seq%200), '次', 40+seq%100, 1+seq%3, "
        "IF((1+seq%300000)%9=0,'',concat('B',(1+seq%300000)%9)) FROM seq_1_to_750000",
        "INSERT INTO repayment(id,receipt,detail,name,fact_pay) SELECT {id}, lpad(hex(1+seq*10),20,'0'), "
        "lpad(hex(seq*25),20,'0'), concat('项目',seq%200), 20+seq%80 FROM seq_1_to_30000",
        "INSERT INTO patient(id,name,section,start_patient) SELECT lpad(hex(seq),20,'0'), concat('病人',seq), "
        "IF(seq%9=0,'',concat('B',seq%9)), date_format({day},'%Y%m%d') FROM seq_0_to_59999",
        "INSERT INTO patlog(id,patient,doctor,favorit,section,bOrigin,start_patient,type,time_cure) "
        "SELECT {id}, lpad(hex(seq%60000),20,'0'), concat('D',lpad(seq%40,2,'0')), '', "
        "IF(seq%9=0,'',concat('B',seq%9)), seq%5=0, {time}, 0, 20 FROM seq_1_to_280000",
        "INSERT INTO tessimoroper(id,cardid,code,operdate,patientid,opertype,operfee) SELECT {id}, "
        "lpad(hex(seq%5000),32,'0'), concat('M',seq%5000), {time}, lpad(hex(seq%60000),20,'0'), seq%3, "
        "50+seq%200 FROM seq_1_to_50000",
    };
    QStringList filled;
    for (QString sql : statements)
        filled << sql.replace(QLatin1String("{time}"),
                              QLatin1String("concat(date_format({day},'%Y-%m-%d'),' ',lpad(8+seq%12,2,'0'),':',"
                                            "lpad(seq%60,2,'0'),':00')"))
                      .replace(QLatin1String("{day}"), QLatin1String("('2026-01-01' + interval seq%365 day)"))
                      .replace(QLatin1String("{id}"), QLatin1String("lpad(hex(seq),20,'0')"));
    return filled;
}

// The patient and card modules, which own the other tables, loaded on the
// test bus before the host's start-up; false when one is missing.
inline bool LoadOwners()
{
    CTestBus &bus = CTestBus::Instance();
    return bus.Load(CTestBus::ModulePath("Brenmoor")) && bus.Load(CTestBus::ModulePath("Tessimor"));
}

// The head office of the chain on the test bus: its branches, the clock on
// the year's last day, the user C00, staff names and every right asked.
inline void AnswerTheChain(DOMAIN_LIST &domains, CTestFakes &fakes)
{
    CTestBus &bus = CTestBus::Instance();
    for (int i = 1; i <= kBranches; ++i)
        domains.push_back(new DOMAIN_ITEM{QStringLiteral("B%1").arg(i), QString(), QStringLiteral("%1店").arg(i),
                                          4 << 16, 0, QString()});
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

// Brings every table up by its owner and fills it; false, the server's
// error printed, when a step fails.
// One table brought up by its owner: the charge tables here, the others on the bus.
inline void UpgradeTable(IDbRecordset *rs, const char *table)
{
    const bool charges = qstrcmp(table, "patient") != 0 && qstrcmp(table, "patlog") != 0
                         && qstrcmp(table, "tessimoroper") != 0;
    int32_t version = 0;
    if (charges)
        ChargeSchema::Upgrade(rs, table, 0);
    else
        CTestBus::BusSend(PM_TABLE_UPGRADE, reinterpret_cast<intptr_t>(table), reinterpret_cast<intptr_t>(&version));
}

inline bool Fill(CTestDatabase &db)
{
    return BenchDatabase::Fill(db, &UpgradeTable, {"receipt", "detail", "repayment", "patient", "patlog", "tessimoroper"},
                               Statements());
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
        if (!Fill(*db))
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

// A window's workbook of a month written through its export (which asks
// the file chooser): time, size and the peak memory printed.
inline void TimeMonthWorkbook(const std::function<bool()> &exportMonth)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("month.xlsx"));
    CGridMgr::SetExportFileChooser([path] { return path; });
    QElapsedTimer timer;
    timer.start();
    const bool written = exportMonth();
    std::printf("导出Excel month %s in %.1f ms, %.1f MB, peak %.0f MB\n", written ? "written" : "FAILED",
                timer.nsecsElapsed() / 1e6, QFileInfo(path).size() / 1048576.0, PeakMb());
    CGridMgr::SetExportFileChooser(nullptr);
}

} // namespace ChargeYear
