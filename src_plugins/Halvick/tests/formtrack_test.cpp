// The tracking view against records and record classes on the server.
#include "halvickfixture.h"

#include "cformtrack.h"
#include "trackdata.h"
#include "treatmentbus.h"
#include "treatmentcache.h"

#include "nettleby.h"
#include "tarrow.h"
#include "testcapture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QStandardItem>

namespace {

// Runs the tracking form on four records and six terms in a fresh database, and compares its
// pickers, its cards and the bus messages it sends with what that data must give. SetUp fills the
// tables first, then answers the bus messages, so each test can build a CFormTrack straight away.
// The handlers for patient selection, follow-up and text message append a line to sent, which the
// last test reads in order. Entry, Paths and Cards turn the trees and the card list into text for
// comparing. Range has to come before Query, because a new form starts at today's date.
class FormTrackTest : public HalvickDatabaseTest {
protected:
    void SetUp() override
    {
        HalvickDatabaseTest::SetUp();
        BindModuleCode();
        // Cleared so that the pickers can be compared with exactly these six rows. Class -1 is a
        // major class and -2 a minor one whose parent is the major's id. 龋病 stands under both
        // majors on purpose, and the doubled quote stores 牙髓'病.
        ASSERT_TRUE(db.Exec("DELETE FROM treat_term"));
        ASSERT_TRUE(db.Exec("INSERT INTO treat_term(id,code,name,class,parent) VALUES"
                            "('m1',1,'牙体',-1,''),('m2',2,'牙周',-1,''),('n1',3,'龋病',-2,'m1'),"
                            "('n2',4,'牙髓''病',-2,'m1'),('n3',5,'龋病',-2,'m2'),('t1',6,'叩痛',47,'')"));
        // r1 to r3 fall in January, the range the tests ask for, and r4 in March stays outside it.
        // d2 is the doctor of r2 but only the assistant of r1, which tells the two columns apart
        // in the doctor filter.
        ASSERT_TRUE(db.Exec("INSERT INTO treatment(id,patient,doctor,assist_doctor,date,bOrigin,type,ZS,ZD) VALUES"
                            "('r1','p1','d1','d2','20240105',1,'龋病','牙痛',''),"
                            "('r2','p2','d2','','20240107',0,'牙髓''病','','牙髓炎'),"
                            "('r3','p1','d1','','20240110',0,'牙周',' ',''),"
                            "('r4','p2','d1','','20240301',1,'','','')"));
        // Filled after the base SetUp, which is early enough: its name handlers look into these
        // maps when a message arrives.
        patientNames = {{"p1", "张三"}, {"p2", "李四"}};
        workerNames = {{"d1", "王医生"}, {"d2", "赵医生"}};
        bus.AddHandler(PM_STAFF_LIST_ACTIVE, [](intptr_t a, intptr_t b) {
            EXPECT_EQ(a, WORKER_SORT_DOCTOR);
            auto *list = reinterpret_cast<WORKER_LIST *>(b);
            list->push_back({"d1", "王医生"});
            list->push_back({"d2", "赵医生"});
        });
        bus.AddHandler(PM_PATIENT_GET_NUMBER, [](intptr_t a, intptr_t b) {
            *reinterpret_cast<QString *>(b) = QStringLiteral("N-") + QString::fromUtf8(reinterpret_cast<const char *>(a));
        });
        bus.AddHandler(PM_PATIENT_GET_MOBILE,
                       [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = QStringLiteral("13900000000"); });
        bus.AddHandler(PM_PATIENT_SELECT, [this](intptr_t a, intptr_t) {
            sent << QStringLiteral("select ") + QString::fromUtf8(reinterpret_cast<const char *>(a));
        });
        bus.AddHandler(PM_REVIEW_NEW, [this](intptr_t a, intptr_t) {
            const auto *request = reinterpret_cast<const REVIEW_REQUEST *>(a);
            sent << QStringList{"review", request->patient, request->doctor, request->source,
                                QString::number(request->sourceKind), request->date}
                        .join(u' ');
        });
        // The two-argument arg() fills %1 and %2 and leaves %3 for the number, so the line ends
        // with the message's second parameter.
        bus.AddHandler(PM_SMS_COMPOSE, [this](intptr_t a, intptr_t b) {
            const auto *to = reinterpret_cast<const SMS_RECIPIENT *>(a);
            sent << QStringLiteral("sms %1 %2 %3").arg(QString::fromUtf8(to->name), QString::fromUtf8(to->mobile)).arg(b);
        });
    }
    // Walks the whole tree in GetNextItem order. skip drops along only on entries whose text
    // matches, so skip 1 for 龋病 passes the one under 牙体 and returns the one under 牙周; null when
    // the matches run out.
    static QStandardItem *Entry(Nettleby *tree, const QString &text, int skip = 0)
    {
        for (QStandardItem *item = tree->GetNextItem(nullptr); item; item = tree->GetNextItem(item)) {
            if (item->text() == text && skip-- == 0)
                return item;
        }
        return nullptr;
    }
    // Each entry is written with its parents in front, such as 全部/牙周/龋病, so one list comparison
    // checks order and nesting together and tells entries of equal text apart.
    static QStringList Paths(Nettleby *tree)
    {
        QStringList paths;
        for (QStandardItem *item = tree->GetNextItem(nullptr); item; item = tree->GetNextItem(item)) {
            QString path = item->text();
            for (QStandardItem *up = item->parent(); up; up = up->parent())
                path.prepend(up->text() + u'/');
            paths << path;
        }
        return paths;
    }
    static QStringList Cards(CFormTrack &form)
    {
        QStringList cards;
        for (int i = 0; i < form.cases()->GetRowCount(); ++i)
            cards << form.cases()->GetRowAt(i)->id;
        return cards;
    }
    void Range(CFormTrack &form, const QDate &from, const QDate &to)
    {
        form.fromDate()->setDate(from);
        form.toDate()->setDate(to);
    }

    CTreatmentCache cache;
    QStringList sent;
    CTestCapture capture;
};

TEST_F(FormTrackTest, PickersOfferDoctorsAndRecordClassesOnly)
{
    CFormTrack form(cache);
    EXPECT_EQ(form.fromDate()->date(), QDate::currentDate());
    EXPECT_EQ(Paths(form.doctors()), QStringList({"全部", "全部/王医生", "全部/赵医生"}));
    // An unclassified phrase is no record class.
    EXPECT_EQ(Paths(form.categories()), QStringList({"全部", "全部/牙体", "全部/牙体/龋病", "全部/牙体/牙髓'病",
                                                     "全部/牙周", "全部/牙周/龋病"}));
    EXPECT_EQ(form.origin()->currentText(), QStringLiteral("全部"));
}

TEST_F(FormTrackTest, FiltersByDoctorClassAndVisit)
{
    CFormTrack form(cache);
    Range(form, QDate(2024, 1, 1), QDate(2024, 1, 31));
    // Nothing checked: no filter; oldest first, as the record browser shows
    // them with the order setting off.
    form.Query();
    EXPECT_EQ(Cards(form), QStringList({"r1", "r2", "r3"}));
    // Shows where a card's values come from: the names and N-p1 are bus answers, the date is
    // stored as 20240105 and shown with dashes, and 牙痛 is the ZS column under its caption.
    const _DATA_ROW *card = form.cases()->GetRowAt(0);
    EXPECT_EQ(QStringList({card->patientName, card->recordNumber, card->date, card->type, card->doctorName,
                           card->assistName, card->text[0], card->caption[0]}),
              QStringList({"张三", "N-p1", "2024-01-05", "龋病", "王医生", "赵医生", "牙痛", "主诉"}));
    EXPECT_EQ(card->origin, 1);

    struct Case {
        QStringList doctors, classes;   // entries checked ("全部": the root)
        int origin;                     // index of the visit box
        QStringList cards;
    };
    // 赵医生 alone gives r2 and not r1, where he only assists. With the root checked as well, the
    // doctor no longer narrows the list. 王医生 with 牙周 must meet both conditions: 牙周 stands for
    // itself and 龋病, which leaves r3 and r1. The visit index is not the column's value: 1 finds
    // bOrigin 1, 2 finds bOrigin 0.
    const Case cases[] = {
        {{"赵医生"}, {}, 0, {"r2"}},
        {{"全部", "赵医生"}, {}, 0, {"r1", "r2", "r3"}},
        {{}, {"牙髓'病"}, 0, {"r2"}},
        // A major class brings its minor classes; both 龋病 entries are one value.
        {{}, {"牙体"}, 0, {"r1", "r2"}},
        {{"王医生"}, {"牙周"}, 0, {"r1", "r3"}},   // 牙周 brings its 龋病
        {{}, {}, 1, {"r1"}},
        {{}, {}, 2, {"r2", "r3"}},
    };
    for (const Case &c : cases) {
        // A new form for each case, so that checks from the case before do not add to the filter.
        CFormTrack picked(cache);
        Range(picked, QDate(2024, 1, 1), QDate(2024, 1, 31));
        for (const QString &doctor : c.doctors)
            picked.doctors()->SetCheck(Entry(picked.doctors(), doctor));
        for (const QString &category : c.classes)
            picked.categories()->SetCheck(Entry(picked.categories(), category));
        picked.origin()->setCurrentIndex(c.origin);
        picked.Query();
        EXPECT_EQ(Cards(picked), c.cards) << c.doctors.join(u',').toStdString() << c.classes.join(u',').toStdString();
    }

    // Looks at the statement's text without running it: a class named twice is written once, and
    // the quote in x'y gets a backslash so that it cannot end the string.
    TrackData::Filter twice{"20240101", "20240131", {}, {"龋病", "龋病", "x'y"}, -1};
    EXPECT_EQ(TrackData::Statement(twice).count(QStringLiteral("'龋病'")), 1);
    EXPECT_TRUE(TrackData::Statement(twice).contains(QStringLiteral("'x\\'y'")));

    // From after to: nothing, without a message.
    Range(form, QDate(2024, 2, 1), QDate(2024, 1, 1));
    form.Query();
    // The form still held three cards from its first query, so zero rows also shows that the old
    // list was cleared.
    EXPECT_EQ(form.cases()->GetRowCount(), 0);
    EXPECT_TRUE(capture.Boxes().isEmpty());
}

TEST_F(FormTrackTest, CardsSelectThePatientAndStartFollowUps)
{
    CFormTrack form(cache);
    form.Revisit();
    form.SendMessage();
    // One box from each of the two calls, as no card has been chosen yet.
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList(2, QStringLiteral("请选择一个病历！!")));
    Range(form, QDate(2024, 1, 1), QDate(2024, 1, 31));
    form.Query();
    _DATA_ROW *row = form.cases()->GetRowAt(1);
    // The list's signal is emitted by hand in place of a mouse click. Row 1 is r2, whose patient
    // is p2.
    emit form.cases()->notify(CTarrow::kClicked, row);
    EXPECT_EQ(sent, QStringList({"select p2"}));
    form.SendMessage();
    emit form.cases()->notify(CTarrow::kDoubleClicked, form.cases()->GetRowAt(0));
    // The text message goes to the clicked card's patient, p2, while the review takes the
    // double-clicked card, r1, and passes the date in its stored form. mid(1) skips the earlier
    // selection; the double click adds no selection of its own.
    EXPECT_EQ(sent.mid(1), QStringList({"sms 李四 13900000000 0", "review p1 d1 r1 3 20240105"}));
    // A new query drops the current card.
    form.Query();
    EXPECT_EQ(form.currentRow(), nullptr);
}

} // namespace
