// A busy clinic's records, timed. A year, 30,000 records of 5,000 patients:
// the outpatient log of the year and the tracking view over every doctor,
// query and fill. Ten years, 300,000 records of 20,000 patients: a patient
// switch (the patient's records read for the browser) with and without the
// keys on patient and date, and the log and tracking of one year among ten.
// Run by hand:
//   GTEST_ALSO_RUN_DISABLED_TESTS=1 GTEST_FILTER='*Year*' ctest --test-dir build -R HalvickDatabaseTest -V
// Figures on the development machine (8 cores shared by several builds,
// RelWithDebInfo): a year, log 3.9 s and tracking 2.8 s (load about 60);
// ten years, a patient switch 5 ms with the keys and 1.5 s without them,
// the log of one year 8.7 s and its tracking 1.1 s (a lighter load; under
// a load of about 60: 60 ms and 5.4 s, log 26 s, tracking 43 s).
#include "halvickfixture.h"

#include "cdlg_treatlog.h"
#include "cformtrack.h"
#include "treatmentbus.h"
#include "treatmentcache.h"
#include "treatmentdata.h"
#include "treatmentrecord.h"
#include "treatmentsettings.h"

#include "gridctrl.h"
#include "tarrow.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

// Records spread evenly over the days from first, each patient's first one
// a first visit.
class TreatmentBenchTest : public HalvickDatabaseTest {
protected:
    void Fill(int patients, int records, const QDate &first, int days)
    {
        BindModuleCode();
        CreatePatientTable();
        QStringList values;
        for (int p = 0; p < patients; ++p) {
            values << QStringLiteral("('p%1','%1','患者%1','男',1980,'19800101','d%2')").arg(p).arg(p % kDoctors);
            patientNames.insert(QStringLiteral("p%1").arg(p), QStringLiteral("患者%1").arg(p));
            if (values.size() == 1000 || p + 1 == patients) {
                ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO patient(id,str1,name,sex,birthday,birthdaydate,first_doctor) "
                                                   "VALUES %1").arg(values.join(u','))));
                values.clear();
            }
        }
        for (int chunk = 0; chunk < records; chunk += 1000) {
            values.clear();
            for (int r = chunk; r < qMin(records, chunk + 1000); ++r) {
                const QString date = first.addDays(qint64(r) * days / records).toString(QStringLiteral("yyyyMMdd"));
                values << QStringLiteral("('r%1','p%2','d%3','%4',%5,'牙痛三天，冷热刺激痛','叩痛（+）','慢性牙髓炎',"
                                         "'开髓引流，封药','一周后复诊')")
                              .arg(r).arg(r % patients).arg(r % kDoctors).arg(date).arg(r < patients ? 1 : 0);
            }
            ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO treatment(id,patient,doctor,date,bOrigin,ZS,JC,ZD,ZL,note) "
                                               "VALUES %1").arg(values.join(u','))));
        }
        for (int d = 0; d < kDoctors; ++d)
            workerNames.insert(QStringLiteral("d%1").arg(d), QStringLiteral("医生%1").arg(d));
        bus.AddHandler(PM_STAFF_LIST_ACTIVE, [this](intptr_t, intptr_t b) {
            for (auto it = workerNames.cbegin(); it != workerNames.cend(); ++it)
                reinterpret_cast<WORKER_LIST *>(b)->push_back({it.key(), it.value()});
        });
    }

    // The outpatient log and the tracking view of one year: their times in ms.
    std::pair<qint64, qint64> TimeYear(int year, int expected)
    {
        TreatmentSettings settings;
        settings.bTreatLog = 0x3fff;
        CDlg_TreatLog log(settings);
        log.fromDate()->setDate(QDate(year, 1, 1));
        log.toDate()->setDate(QDate(year, 12, 31));
        QElapsedTimer timer;
        timer.start();
        log.Query();
        const qint64 logMs = timer.elapsed();
        EXPECT_EQ(log.grid()->GetRowCount(), expected + 2);

        CTreatmentCache cache;
        CFormTrack track(cache);
        track.fromDate()->setDate(QDate(year, 1, 1));
        track.toDate()->setDate(QDate(year, 12, 31));
        timer.restart();
        track.Query();
        const qint64 trackMs = timer.elapsed();
        EXPECT_EQ(track.cases()->GetRowCount(), expected);
        return {logMs, trackMs};
    }

    static constexpr int kDoctors = 8;
};

class TreatmentYearTest : public TreatmentBenchTest {
protected:
    void SetUp() override
    {
        HalvickDatabaseTest::SetUp();
        Fill(kPatients, kRecords, QDate(2024, 1, 1), 366);
    }

    static constexpr int kPatients = 5000;
    static constexpr int kRecords = 30000;
};

TEST_F(TreatmentYearTest, DISABLED_LogAndTrackingOfAYear)
{
    const auto [logMs, trackMs] = TimeYear(2024, kRecords);
    std::printf("outpatient log, a year of %d records: %lld ms\ntracking view, every doctor: %lld ms\n", kRecords,
                static_cast<long long>(logMs), static_cast<long long>(trackMs));
    EXPECT_LT(logMs, 5000);
    EXPECT_LT(trackMs, 5000);
}

class TreatmentTenYearsTest : public TreatmentBenchTest {
protected:
    void SetUp() override
    {
        HalvickDatabaseTest::SetUp();
        Fill(kPatients, kRecords, QDate(2015, 1, 1), QDate(2015, 1, 1).daysTo(QDate(2025, 1, 1)));
    }

    // Average ms of reading one patient's records, as a patient switch does.
    double TimeSwitches()
    {
        QElapsedTimer timer;
        timer.start();
        int read = 0;
        for (int p = 0; p < kSwitches; ++p) {
            TreatmentData::ForEachPatientRecord(QStringLiteral("p%1").arg(p * 97 % kPatients), true,
                                                [&read](CTreatmentRecord &) { ++read; });
        }
        EXPECT_EQ(read, kSwitches * kRecords / kPatients);
        return double(timer.elapsed()) / kSwitches;
    }

    static constexpr int kPatients = 20000;
    static constexpr int kRecords = 300000;
    static constexpr int kSwitches = 20;
};

TEST_F(TreatmentTenYearsTest, DISABLED_PatientSwitchAndAYearAmongTen)
{
    const double keyed = TimeSwitches();
    const auto [logMs, trackMs] = TimeYear(2020, int(db.Value("select count(*) from treatment where date like '2020%'").toInt()));
    ASSERT_TRUE(db.Exec("ALTER TABLE treatment DROP KEY patient, DROP KEY date"));
    const double unkeyed = TimeSwitches();
    std::printf("ten years, %d records of %d patients:\n"
                "patient switch with the keys: %.1f ms, without: %.1f ms\n"
                "outpatient log of 2020: %lld ms\ntracking view of 2020, every doctor: %lld ms\n",
                kRecords, kPatients, keyed, unkeyed, static_cast<long long>(logMs), static_cast<long long>(trackMs));
    EXPECT_LT(keyed, 200);
}

} // namespace
