// The year of a busy chain that the benchmarks and the clinic day's slow-log
// run fill their databases with. At scale 1 (each table's rows but the staff's
// times Options::scale): three branches (an option),
// 60,000 patients (an option: the record-number lookup is measured on more),
// 840,000 registrations over three years (768 a day), and one year of 300,000
// receipts with 750,000 lines and 29,999 repayments, 200,000 card operations
// of 20,000 cards, 300,000 discount uses, 600,000 revisits (two a receipt),
// 73,000 lab orders with 292,000 steps, 300,000 pictures, 200,000
// appointments, 280,000 treatment records, 1,000,000 operation-log rows and
// 300,000 text messages. The days stay 365 (the visits' three years): a larger
// chain has more rows a day. Every table is made by its module's own upgrade
// steps, then filled set-based from the sequence engine (seq_1_to_N).
//
// Ids are the table's letter and a number, so rows of one table name the
// rows of another: patient P<n> (n < patients, record number str1 = n
// zero-padded to 8), receipt R<n> (n 1..receipts; its voided counter-receipt
// V<n>) with lines D<n>, registration G<n>, card K<n> (code M<n>), card
// operation O<n>, discount use U<n>, revisit of receipt R<n> (treatment_id),
// lab order L<n> with steps W<n>, picture I<n>, appointment A<n>,
// treatment record T<n>, text message S<n>. Staff: doctors D00..D39, nurses
// N00..N19, cashiers C00..C15 (worker rows of the Staff part, so the windows
// find the doctor of a year's row). A receipt, its lines, its card operation and
// its revisits share the receipt's branch and day; a receipt's Client, a
// registration's, an appointment's and a picture's patient are patients, and
// each patient's rows are in his branch. Every branch, the head office's ''
// among them, holds unpaid, voided and refunded receipts and every doctor's,
// whatever the number of branches.
// Days run up to Options::lastDay (the year is the 365 days ending there).
//
// A benchmark:
//   auto db = BenchDatabase::Open(QStringLiteral("q8_bench_mine"));   // MySQL module on the test bus
//   ChainYear::LoadOwners(ChainYear::Charges | ChainYear::Patients);  // the tables' modules, before
//   ... its fakes, then CTestBus::Instance().RunHostInit();           // the host's start-up
//   ChainYear::Fill(*db, ChainYear::Charges | ChainYear::Patients);
// A benchmark that links a module's core instead of loading it leaves that
// part out of LoadOwners and passes Fill an upgrade of its own, e.g.
//   ChainYear::LoadOwners(ChainYear::Patients | ChainYear::Visits);
//   ChainYear::Fill(*db, ChainYear::Charges | ChainYear::Patients | ChainYear::Visits, {},
//                   [](IDbRecordset *rs, const char *t) {
//                       if (!qstrcmp(t, "receipt") || !qstrcmp(t, "detail")) ChargeSchema::Upgrade(rs, t, 0);
//                       else ChainYear::UpgradeOnBus(rs, t);
//                   });
// Options::branches names the branches, three unless a benchmark asks for
// more (a head office's own section is '' too); Options::scale multiplies
// every table's rows. Both come from the environment when it gives them, and
// so does a folder to keep filled years in and take them from:
//   Q8_YEAR_SCALE=5 Q8_YEAR_BRANCHES=50 Q8_YEAR_KEEP=/tmp/years build/bench/ChargeStatsBench
// Figures a benchmark prints take the counts from Scaled(ChainYear::kReceipts) etc.
#pragma once

#include "bus.h"

#include <QDate>
#include <QStringList>

#include <functional>

class CTestDatabase;

namespace ChainYear {

enum Part : unsigned {
    Patients = 1 << 0,      // patient
    Visits = 1 << 1,        // patlog, three years
    Charges = 1 << 2,       // receipt (with voids' counter-receipts), detail
    Cards = 1 << 3,         // membercat, discount_item (empty), tessimorbase, tessimoroper, item_times
    Revisits = 1 << 4,      // review
    LabOrders = 1 << 5,     // task, task_work
    Pictures = 1 << 6,      // picture
    Bookings = 1 << 7,      // booking
    Treatments = 1 << 8,    // treatment
    OperationLog = 1 << 9,  // operlog
    TextMessages = 1 << 10, // notemsg
    Repayments = 1 << 11,   // repayment: debts of the year's lines paid by later receipts
    Staff = 1 << 12,        // worker (and term, which its upgrade writes to)
    All = (1 << 13) - 1,
};

// The rows at scale 1 (Scaled gives them at the options' scale).
constexpr int kReceipts = 300000;
constexpr int kLines = 750000;
constexpr int kRepayments = 29999;
constexpr int kVisitsPerYear = 280000;
constexpr int kVisitYears = 3;
constexpr int kCards = 20000;
constexpr int kCardOperations = 200000;
constexpr int kDiscountUses = 300000;
constexpr int kRevisits = 600000;
constexpr int kLabOrders = 73000;
constexpr int kLabSteps = 4 * kLabOrders;
constexpr int kPictures = 300000;
constexpr int kBookings = 200000;
constexpr int kTreatments = 280000;
constexpr int kOperationLog = 1000000;
constexpr int kTextMessages = 300000;
constexpr int kDoctors = 40;
constexpr int kCategories = 30;   // the lines' category ids, 0 to 29

// Q8_YEAR_SCALE, 1 when not given.
int Scale();
// Q8_YEAR_BRANCHES=N: '' and B1..B<N-1>; otherwise when not given.
QStringList Branches(const QStringList &otherwise);

// Q8_YEAR_KEEP, "" when not given.
QString KeepFolder();

struct Options {
    QDate lastDay = QDate(2026, 12, 31);
    int patients = 60000;
    // The branch ids, rows spread evenly over them; the first, '', is the
    // section of the desk that measures or plays the day (a clinic's own rows).
    QStringList branches = Branches({QString(), QStringLiteral("B2"), QStringLiteral("B3")});
    int scale = Scale();
    // A test's small year: every table's rows divided by it (the patients
    // excepted, an option of their own), each still naming rows there are.
    int divisor = 1;
    // The database's triggers off while the rows go in, then made again by
    // rearm with the summaries they keep, as a login does. Without, every row
    // goes through the triggers, as a desk's rows do (several times slower).
    bool bulk = true;
    // What a login does to the summaries: each owner finds its triggers
    // missing, makes them and rebuilds its summary. Empty: PM_USER_LOGIN on
    // the test bus (the owners loaded there).
    std::function<void()> rearm;
    // A folder (never in the repository) where a filled year is kept by its
    // size and the tables' form, and taken from by the next Fill whose
    // tables, triggers and statements are the same (chainyearkeep.h).
    QString keep = KeepFolder();
    // The buffer pool while filling, set back afterwards: at the test
    // server's 64 MB every key insert reads a page from disk (a quarter of an
    // hour for the receipts alone). 0 leaves the pool as it is.
    qint64 fillPool = 2048LL << 20;
};

// A table's rows at the options' scale and divisor, from its count at scale 1 (ChainYear::k...).
int Scaled(int atScaleOne, const Options &options = {});

using Upgrade = std::function<void(IDbRecordset *, const char *table)>;

// The tables of the parts, in the order they are filled.
QStringList Tables(unsigned parts);
// The modules owning them (for CTestBus::ModulePath).
QStringList Owners(unsigned parts);
// Loads the owners on the test bus; false, the reason printed, when one fails.
bool LoadOwners(unsigned parts);
// The filling statements, for a benchmark that runs them itself.
QStringList Statements(unsigned parts, const Options &options = {});
// Brings a table up from version 0 through PM_TABLE_UPGRADE on the test bus.
void UpgradeOnBus(IDbRecordset *, const char *table);
// The server's buffer pool set to bytes; the resize runs in the background
// and is waited for (a minute at most).
bool SetPool(CTestDatabase &db, qint64 bytes);
// Brings every table of the parts up and fills them (or takes them from the
// kept year), printing each table's time; false, the server's error printed,
// at the first statement that fails.
bool Fill(CTestDatabase &db, unsigned parts, const Options &options = {}, const Upgrade &upgrade = &UpgradeOnBus);

// What the report centre counts that the year's rows leave empty, run after
// Fill of Patients and Visits: one in five first visits asked for no doctor,
// the others for the doctor who saw them (patlog.favorit), and one in seven
// patients introduced by a doctor (patient.assist_doctor).
QStringList ReportFigureStatements();

} // namespace ChainYear
