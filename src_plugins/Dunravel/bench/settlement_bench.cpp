// "统 计" of the lab-fee settlement over a month of 5,000 orders (40
// doctors, 5 labs, half the orders without a stored patient name, each with
// a further restoration): the query alone, then the whole run with the
// rows filled and the doctor, patient and lab names asked of their services.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/LabSettlementBench
#include "benchdatabase.h"
#include "cformstatcost.h"
#include "labcatalogue.h"
#include "labschema.h"
#include "labviewbus.h"
#include "settlementstore.h"

#include "checkright.h"
#include "gridctrl.h"
#include "testbus.h"
#include "testdatabase.h"

#include <QDateEdit>

#include <cstdio>
#include <memory>

namespace {

constexpr int kSettlementOrders = 5000;

// Hands the database back through the reference, so it outlives this call and stays open while the
// caller measures. False means that it could not be opened or filled.
bool PrepareSettlementOrders(std::unique_ptr<CTestDatabase> &db)
{
    db = BenchDatabase::Open(QStringLiteral("q8_bench_lab_settlement"));
    if (!db)
        return false;
    CTestBus &bus = CTestBus::Instance();
    // Rights and names are answered in process: the timed run pays for the bus call and the
    // string, not for another module's queries. In the name handlers a carries the id as UTF-8 and
    // b points to the QString to fill, so doctor d3 becomes 医生d3.
    bus.AddHandler(PM_RIGHT_CHECK, [](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = 1; });
    bus.AddHandler(PM_STAFF_GET_NAME, [](intptr_t a, intptr_t b) {
        *reinterpret_cast<QString *>(b) = QStringLiteral("医生") + QString::fromUtf8(reinterpret_cast<const char *>(a));
    });
    bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t a, intptr_t b) {
        *reinterpret_cast<QString *>(b) = QStringLiteral("患者") + QString::fromUtf8(reinterpret_cast<const char *>(a));
    });
    bus.AddHandler(PM_ORG_GET_NAME, [](intptr_t a, intptr_t b) {
        *reinterpret_cast<QString *>(b) = QStringLiteral("加工厂") + QString::fromUtf8(reinterpret_cast<const char *>(a));
    });
    bus.RunHostInit();
    LabCatalogue::SetBus(&CTestBus::BusSend);
    SetLabViewBus(&CTestBus::BusSend);
    const QString orders = QString::number(kSettlementOrders);
    // The order rows are generated on the server from MariaDB's sequence table. Order 6, for
    // example, gets the stored name 欧阳6, doctor d6, lab1, product p2, quantity 3, cost 0 and the
    // date 20260307; an odd number leaves the name empty. seq%31 runs from 0 to 30, so the dates
    // stay within March and the whole set matches the filter used later.
    const QStringList statements = {
        "INSERT INTO task_term(id,code,class,name,parent,domain,bShow,price) VALUES"
        "('t1',1,0,'烤瓷冠','','',1,0),('p1',2,1,'全瓷冠','t1','',1,300),('p2',3,1,'贴面','t1','',1,100)",
        QStringLiteral("INSERT INTO task(id,jgsid,patient,patName,doctor,plant,salesman,type,category,quantity,cost,"
                       "clearState,date_send,pos,otherItems) SELECT concat('o',seq),concat('J',seq),concat('pat',seq),"
                       "if(seq%2,'',concat('欧阳',seq)),concat('d',seq%40),concat('lab',seq%5),concat('s',seq%7),"
                       "if(seq%3,'p1','p2'),'t1',1+seq%4,if(seq%5,0,250),seq%3,"
                       "date_format('2026-03-01'+interval seq%31 day,'%Y%m%d'),'*11*12',"
                       "'p2\\r*21\\r1\\r\\r\\r\\n' FROM seq_1_to_")
            + orders,
    };
    const auto upgrade = [](IDbRecordset *rs, const char *table) { LabSchema::Upgrade(rs, table, 0); };
    return BenchDatabase::Fill(*db, upgrade, {"task", "task_work", "task_term"}, statements);
}

int MeasureSettlement()
{
    // Declared before the view, so it is destroyed after it and the form never outlives its
    // database.
    std::unique_ptr<CTestDatabase> db;
    if (!PrepareSettlementOrders(db))
        return BenchDatabase::NoDatabase();
    CFormStatCost view;
    view.resize(1200, 700);
    view.show();
    // The form's dates and the filter below must name the same month. The fill time is a
    // difference of two runs, which means something only if both select the same orders.
    static_cast<QDateEdit *>(view.Control(1142))->setDate(QDate(2026, 3, 1));
    static_cast<QDateEdit *>(view.Control(1148))->setDate(QDate(2026, 3, 31));
    SettlementFilter filter;
    filter.begin = QDate(2026, 3, 1);
    filter.end = QDate(2026, 3, 31);
    QList<SettlementOrder> rows;
    const double query = BenchDatabase::MedianMs(3, [&] { SettlementStore::Query(&CTestBus::BusSend, filter, rows); });
    // This run contains the query as well, so filling is whole less query: 100 ms against 40 ms
    // would print a fill of 60 ms.
    const double whole = BenchDatabase::MedianMs(3, [&] { view.Query(); });
    std::printf("统 计 over a month of %d orders: %d rows listed\n", kSettlementOrders, view.TotalRow() - 1);
    std::printf("  query   %8.1f ms\n  fill    %8.1f ms (the run %8.1f ms less the query)\n", query, whole - query, whole);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return BenchDatabase::Run(argc, argv, &MeasureSettlement);
}
