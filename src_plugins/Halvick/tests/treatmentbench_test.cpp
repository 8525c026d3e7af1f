// A year of a busy clinic, 30,000 records of 5,000 patients: the outpatient
// log of the year and the tracking view over every doctor, query and fill,
// timed. Run by hand:
//   GTEST_ALSO_RUN_DISABLED_TESTS=1 GTEST_FILTER='*Year*' ctest --test-dir build -R HalvickDatabaseTest -V
#include "halvickfixture.h"

#include "cdlg_treatlog.h"
#include "cformtrack.h"
#include "treatmentbus.h"
#include "treatmentcache.h"
#include "treatmentsettings.h"

#include "gridctrl.h"
#include "tarrow.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

class TreatmentYearTest : public HalvickDatabaseTest {
protected:
    void SetUp() override
    {
        HalvickDatabaseTest::SetUp();
        BindModuleCode();
        CreatePatientTable();
        QStringList values;
        for (int p = 0; p < kPatients; ++p) {
            values << QStringLiteral("('p%1','%1','患者%1','男',1980,'19800101','d%2')").arg(p).arg(p % kDoctors);
            patientNames.insert(QStringLiteral("p%1").arg(p), QStringLiteral("患者%1").arg(p));
        }
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO patient(id,str1,name,sex,birthday,birthdaydate,first_doctor) "
                                           "VALUES %1").arg(values.join(u','))));
        const QDate first(2024, 1, 1);
        for (int chunk = 0; chunk < kRecords; chunk += 1000) {
            values.clear();
            for (int r = chunk; r < chunk + 1000; ++r) {
                const QString date = first.addDays(r * 366 / kRecords).toString(QStringLiteral("yyyyMMdd"));
                values << QStringLiteral("('r%1','p%2','d%3','%4',%5,'牙痛三天，冷热刺激痛','叩痛（+）','慢性牙髓炎',"
                                         "'开髓引流，封药','一周后复诊')")
                              .arg(r).arg(r % kPatients).arg(r % kDoctors).arg(date).arg(r < kPatients ? 1 : 0);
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

    static constexpr int kPatients = 5000;
    static constexpr int kRecords = 30000;
    static constexpr int kDoctors = 8;
};

TEST_F(TreatmentYearTest, DISABLED_LogAndTrackingOfAYear)
{
    TreatmentSettings settings;
    settings.bTreatLog = 0x3fff;
    CDlg_TreatLog log(settings);
    log.fromDate()->setDate(QDate(2024, 1, 1));
    log.toDate()->setDate(QDate(2024, 12, 31));
    QElapsedTimer timer;
    timer.start();
    log.Query();
    const qint64 logMs = timer.elapsed();
    EXPECT_EQ(log.grid()->GetRowCount(), kRecords + 2);

    CTreatmentCache cache;
    CFormTrack track(cache);
    track.fromDate()->setDate(QDate(2024, 1, 1));
    track.toDate()->setDate(QDate(2024, 12, 31));
    timer.restart();
    track.Query();
    const qint64 trackMs = timer.elapsed();
    EXPECT_EQ(track.cases()->GetRowCount(), kRecords);
    std::printf("outpatient log, a year of %d records: %lld ms\ntracking view, every doctor: %lld ms\n", kRecords,
                static_cast<long long>(logMs), static_cast<long long>(trackMs));
    EXPECT_LT(logMs, 5000);
    EXPECT_LT(trackMs, 5000);
}

} // namespace
