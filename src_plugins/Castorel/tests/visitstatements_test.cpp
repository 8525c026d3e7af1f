// The visit reports read the visits' kept summary: each of their statements
// must give what the plainest statement over the visits gives, row for row
// and in the same order, whatever was changed since.
#include "reportfixture.h"

#include "bookingqueries.h"
#include "multiplequeries.h"
#include "reportconditions.h"
#include "reportfilter.h"
#include "visitqueries.h"

#include <QMap>

namespace {

// Holds the visits every comparison starts from, and the comparison itself, which runs a summary
// statement and a plain one under the same conditions and expects equal rows.
class VisitStatementsTest : public ReportTest {
protected:
    // A fatal assertion in the base SetUp only leaves that function, so the failure has to be
    // checked here before db is used. The visits of p8 (the last second of February) and p7 (1
    // April) lie just outside the March range that is compared, and p6 lies on its last day.
    void SetUp() override
    {
        ReportTest::SetUp();
        if (HasFatalFailure())
            return;
        // Odd rows too: a day without a time, no time, hours before eight and
        // after eight at night, no doctor, a kind other than 0 and 1.
        ASSERT_TRUE(db.Exec("INSERT INTO patlog(patient,doctor,section,favorit,bOrigin,start_patient) VALUES "
                            "('p1','a1','s1','a1',1,'2015-03-02 09:10:00'),('p2','a1','s1','',0,'2015-03-02 09:40:00'),"
                            "('p3','c3','s2','a1',1,'2015-03-02 07:05:00'),('p1','','s1','',1,'2015-03-03 10:00:00'),"
                            "('p4','c3','','c3',2,'2015-03-03'),('p5','a1','s2','',0,''),"
                            "('p6','b''2','s2','b''2',1,'2015-03-31 21:30:00'),('p7','c3','s1','',0,'2015-04-01 08:00:00'),"
                            "('p8','a1','s1','a1',1,'2015-02-28 23:59:59'),('p9','b''2','s1','',0,'2015-03-15 13:13:13')"));
    }

    // What the view makes of the by-doctor hours rows: a row per doctor in
    // the order they first come, each with its count per hour (where a
    // visit's time holds the hour).
    static QStringList HourCells(const QList<QStringList> &rows)
    {
        // The list first takes the doctors in the order they come, then the cells. For c3 at 07:05
        // with 1 visit followed by a1 at 09:10 with 2, it is c3, a1, a1|09=2, c3|07=1.
        QStringList doctors;
        QMap<QString, int> cells;
        for (const QStringList &row : rows) {
            if (!doctors.contains(row.value(0)))
                doctors << row.value(0);
            // Characters 11 and 12 of 2015-03-02 09:10:00 are the hour. A day without a time is
            // too short and gives an empty hour, so it gets a cell of its own. Adding up lets one
            // hour of a doctor arrive in several rows without changing the result.
            cells[row.value(0) + QLatin1Char('|') + row.value(1).mid(11, 2)] += row.value(2).toInt();
        }
        // QMap runs in key order, so the order of the hours within a doctor does not matter to the
        // comparison; only the order of the doctors does.
        for (auto cell = cells.cbegin(); cell != cells.cend(); ++cell)
            doctors << cell.key() + QLatin1Char('=') + QString::number(cell.value());
        return doctors;
    }

    // Every reader against the plainest statement, for each kind and doctor choice.
    void ExpectEveryStatementAsThePlainest(const char *after)
    {
        const QString dates = ReportConditions::DateRange(QStringLiteral("start_patient"), QDate(2015, 3, 1),
                                                          QDate(2015, 3, 31), 2);
        // The second choice lists a1, b'2 and the empty code carried by a visit without a doctor,
        // but not c3. The quote in b'2 also tests that codes are escaped in the condition.
        for (const QString &doctors : {ReportConditions::Doctors(QStringLiteral("doctor"), true, {}),
                                       ReportConditions::Doctors(QStringLiteral("doctor"), false,
                                                                 {QStringLiteral("a1"), QStringLiteral("b'2"), QString()})}) {
            // The same condition text goes into both statements of a pair, so it must name columns
            // that both can resolve.
            const QString where = dates + QStringLiteral(" and ") + doctors;
            // The plain texts count patlog directly: left(start_patient,10) is the day and
            // left(start_patient,13) the day with its hour. The asked figure also requires doctor
            // <> '', since a visit with both doctor and favorit empty would otherwise count as
            // asked.
            const struct {
                const char *name;
                QString summed;
                QString plain;
            } pairs[] = {
                {"visits by doctor", VisitQueries::FirstAndReturnVisits(ReportFilter::kByDoctor, dates, doctors),
                 "select doctor,bOrigin,count(*) as sum from patlog where " + where + " group by doctor,bOrigin"},
                {"visits by day", VisitQueries::FirstAndReturnVisits(ReportFilter::kByDay, dates, doctors),
                 "select left(start_patient,10) as start_patient,bOrigin,count(*) as sum from patlog where " + where +
                     " group by left(start_patient,10),bOrigin order by left(start_patient,10)"},
                {"hours by day", VisitQueries::VisitTimes(ReportFilter::kByDay, dates, doctors),
                 "select left(start_patient,13) as start_patient,count(*) as sum from patlog where " + where +
                     " group by left(start_patient,13) order by left(start_patient,13)"},
                {"first visits by doctor", BookingQueries::FirstVisits(ReportFilter::kByDoctor, dates, doctors),
                 "select doctor as doctor, count(*) as sum, sum(doctor = favorit and doctor <> '') as asked from "
                 "patlog where bOrigin = 1 and " + where + " group by doctor order by doctor"},
                {"first visits by day", BookingQueries::FirstVisits(ReportFilter::kByDay, dates, doctors),
                 "select left(start_patient,10) as start_patient, count(*) as sum, sum(doctor = favorit and doctor "
                 "<> '') as asked from patlog where bOrigin = 1 and " + where +
                     " group by left(start_patient,10) order by left(start_patient,10)"},
                {"combined by doctor",
                 MultipleQueries::Text(MultipleQueries::kVisits, ReportFilter::kByDoctor, dates, doctors, QString()),
                 "select doctor as doctor,count(*) as sum, sum(bOrigin = 1 and doctor = favorit and doctor <> '') as "
                 "asked from patlog where " + where + " group by doctor order by doctor"},
                {"combined by day",
                 MultipleQueries::Text(MultipleQueries::kVisits, ReportFilter::kByDay, dates, doctors, QString()),
                 "select left(start_patient,10) as start_patient,count(*) as sum, sum(bOrigin = 1 and doctor = "
                 "favorit and doctor <> '') as asked from patlog where " + where +
                     " group by left(start_patient,10) order by left(start_patient,10)"},
            };
            // The row lists are compared whole, so a different order fails too. EXPECT lets the
            // remaining pairs run after a mismatch, and the message tells which statement, change
            // and doctor choice it was.
            for (const auto &p : pairs)
                EXPECT_EQ(db.Rows(p.summed), db.Rows(p.plain)) << p.name << " after " << after << " for " << doctors.toStdString();
            // The hours by doctor are compared through HourCells, not row by row, because only the
            // doctors' order and the sums per hour have to agree. SQL's substr counts from 1, so
            // position 12 here is the same hour that mid(11,2) takes.
            EXPECT_EQ(HourCells(db.Rows(VisitQueries::VisitTimes(ReportFilter::kByDoctor, dates, doctors))),
                      HourCells(db.Rows("select doctor,min(start_patient) as start_patient,count(*) as sum from patlog "
                                        "where " + where + " group by doctor,substr(start_patient,12,2) order by "
                                        "min(start_patient)")))
                << "hours by doctor after " << after << " for " << doctors.toStdString();
        }
    }
};

// The changes pile up, since each round works on what the earlier ones left. Reordering them
// changes what is tested: p2 is made a first visit before its favorit is set to its doctor, and
// only then does it count as an asked first visit.
TEST_F(VisitStatementsTest, EveryVisitStatementGivesWhatTheVisitsGiveAfterEachKindOfChange)
{
    // DO 0 changes nothing, so the first round compares the visits as SetUp wrote them. The branch
    // change should leave the figures as they were, as no plain statement reads section. The
    // deletion removes both visits of p1, one with a doctor and one without.
    const struct {
        const char *change;
        const char *sql;
    } changes[] = {
        {"nothing", "DO 0"},
        {"a visit added", "INSERT INTO patlog(patient,doctor,section,bOrigin,start_patient) VALUES "
                          "('q1','c3','s1',1,'2015-03-02 06:59:00')"},
        {"days and hours changed", "UPDATE patlog SET start_patient='2015-03-16 14:00:00' WHERE patient IN ('p2','p3')"},
        {"a doctor changed", "UPDATE patlog SET doctor='b''2' WHERE patient='p9'"},
        {"a kind changed", "UPDATE patlog SET bOrigin=1 WHERE patient='p2'"},
        {"the asked doctor changed", "UPDATE patlog SET favorit=doctor WHERE patient IN ('p2','p3')"},
        {"a branch changed", "UPDATE patlog SET section='s9' WHERE patient='p1'"},
        {"visits deleted", "DELETE FROM patlog WHERE patient IN ('p1','p6')"},
    };
    for (const auto &c : changes) {
        // A change that failed would leave the visits as they were and let the round pass without
        // testing anything, so the test stops here with the database's error.
        ASSERT_TRUE(db.Exec(QString::fromUtf8(c.sql))) << c.change << ": " << db.LastError().toStdString();
        ExpectEveryStatementAsThePlainest(c.change);
    }
}

} // namespace
