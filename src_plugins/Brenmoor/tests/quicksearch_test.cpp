// The quick-search bar of the built module after a login: typing finds a
// patient in the quick-lookup block, choosing it makes it the current
// patient, and a doctor limited to his own patients finds only those.
#include "patienttestbase.h"

#include "netslots.h"
#include "pindlow.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

const QString kQuickSearchDoctor = QStringLiteral("d0c0000000000000000000000000d0c1");
const QString kQuickSearchOtherDoctor = QStringLiteral("d0c0000000000000000000000000d0c2");

class QuickSearchTest : public PatientTestBase {
protected:
    void SetUp() override
    {
        PatientTestBase::SetUp();
        StartModulesWithPatients(
            {{PatientId(1), "张三丰", "zsf", "000101", "010-6655", "13900001111", kQuickSearchDoctor, kQuickSearchDoctor},
             {PatientId(2), "张小凡", "zxf", "000102", "021-7788", "13700002222", kQuickSearchOtherDoctor, kQuickSearchOtherDoctor}});
    }

    CPindlow *LogIn()
    {
        bus.Send(PM_USER_LOGIN);
        void *edit = nullptr;
        bus.Send(PM_PATIENT_GET_QUICK_SEARCH, 0, reinterpret_cast<intptr_t>(&edit));
        return static_cast<CPindlow *>(edit);
    }

    // What the module's cache holds for a patient, asked over the bus.
    QString CachedMobile(const QString &id)
    {
        QString mobile;
        const QByteArray key = id.toUtf8();
        bus.Send(PM_PATIENT_GET_MOBILE, reinterpret_cast<intptr_t>(key.constData()), reinterpret_cast<intptr_t>(&mobile));
        return mobile;
    }

    void Choose(CPindlow *edit, const QString &typed)
    {
        edit->clear();
        for (const QChar c : typed)
            edit->OnChar(QString(c));
        if (QWidget *list = List(edit))
            QTest::keyClick(list, Qt::Key_Return);
    }

    void Echo(uint16_t code, const QString &id, bool localEcho = true)
    {
        const QByteArray data = NetSlotRecord({id, QString()});
        NET_RECORD record{code, data.constData(), uint32_t(data.size())};
        bus.Send(PM_NET_RECEIVED, reinterpret_cast<intptr_t>(&record), localEcho ? 1 : 0);
    }

    static QWidget *List(CPindlow *edit)
    {
        for (QWidget *child : edit->findChildren<QWidget *>())
            if (child->windowFlags() & Qt::Popup)
                return child;
        return nullptr;
    }

};

TEST_F(QuickSearchTest, ChosenPatientBecomesCurrent)
{
    CPindlow *edit = LogIn();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->ControlId(), 32785);
    EXPECT_FALSE(edit->parentWidget()->grab().isNull());   // the pane paints its captions and the count
    edit->clear();
    for (const QChar c : QStringLiteral("zx"))
        edit->OnChar(QString(c));
    QWidget *list = List(edit);
    ASSERT_TRUE(list);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(CurrentPatientId(), PatientId(2));
    EXPECT_EQ(patientChanged, 1);

    edit->clear();
    for (const QChar c : QStringLiteral("13900"))
        edit->OnChar(QString(c));
    QTest::keyClick(List(edit), Qt::Key_Return);
    EXPECT_EQ(CurrentPatientId(), PatientId(1));
}

// In the host's pane (208 x 67 pixels) each text gets the room it asks for
// and nothing overlaps.
TEST_F(QuickSearchTest, PaneTextsFitTheirPlaces)
{
    CPindlow *edit = LogIn();
    ASSERT_TRUE(edit);
    QWidget *pane = edit->parentWidget();
    ASSERT_TRUE(pane && pane->inherits("CQuickSearchWnd"));
    pane->resize(208, 67);
    pane->show();
    QApplication::processEvents();
    pane->repaint();

    QList<QWidget *> parts{edit, pane->findChild<QPushButton *>()};
    for (QLabel *label : pane->findChildren<QLabel *>())
        parts << label;
    QStringList texts;
    for (QWidget *part : parts) {
        ASSERT_TRUE(part);
        const QString name = part->objectName();
        if (auto *label = qobject_cast<QLabel *>(part))
            texts << label->text();
        EXPECT_TRUE(pane->rect().contains(part->geometry())) << name.toStdString();
        EXPECT_GE(part->width(), part->minimumSizeHint().width()) << name.toStdString();
        EXPECT_GE(part->height(), part->minimumSizeHint().height()) << name.toStdString();
        if (qobject_cast<QLabel *>(part)) {
            EXPECT_GE(part->width(), part->sizeHint().width()) << name.toStdString();
        }
        for (QWidget *other : parts)
            if (other != part) {
                EXPECT_FALSE(part->geometry().intersects(other->geometry()))
                    << name.toStdString() << " " << other->objectName().toStdString();
            }
    }
    for (const char *text : {"【快速搜索】", "[2位]", "当前登录人："})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    EXPECT_EQ(edit->toolTip(), QStringLiteral("拼音码、病历号、姓名、电话、手机"));
}

TEST_F(QuickSearchTest, DoctorLimitedToOwnPatientsFindsOnlyThose)
{
    userId = kQuickSearchDoctor;
    rights << 1861;
    CPindlow *edit = LogIn();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->Search().FilterAim(), kQuickSearchDoctor);
    edit->clear();
    for (const QChar c : QStringLiteral("张"))
        edit->OnChar(QString(c));
    QTest::keyClick(List(edit), Qt::Key_Return);
    EXPECT_EQ(CurrentPatientId(), PatientId(1));

    // Brisko's staff see every patient whatever their rights.
    parameters["SPECIAL_USER"] = "Brisko";
    StopModules();
    StartModules();
    edit = LogIn();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->Search().FilterAim(), "");
}

// Saved on this workstation, with no patient window open: the cache holds
// the patient at once; after a login the next keystroke finds him.
TEST_F(QuickSearchTest, PatientSavedHereIsCachedAtOnce)
{
    AddPatient({PatientId(3), "孙七", "sq", "000103", "", "13500003333"});
    Echo(NET_PATIENT_ADDED, PatientId(3));
    EXPECT_EQ(CachedMobile(PatientId(3)), "13500003333");
    ASSERT_TRUE(db.Exec("UPDATE patient SET mobile='13500004444' WHERE id='" + PatientId(3) + "'"));
    Echo(NET_PATIENT_CHANGED, PatientId(3));
    EXPECT_EQ(CachedMobile(PatientId(3)), "13500004444");

    CPindlow *edit = LogIn();
    ASSERT_TRUE(edit);
    AddPatient({PatientId(4), "周八", "zb", "000104", "", "13600005555"});
    Echo(NET_PATIENT_ADDED, PatientId(4));
    Echo(NET_PATIENT_ADDED, PatientId(4));   // twice: still one record
    Choose(edit, "zb");
    EXPECT_EQ(CurrentPatientId(), PatientId(4));
    Choose(edit, "13500004444");
    EXPECT_EQ(CurrentPatientId(), PatientId(3));
}

// The pane's count follows patients added and deleted here and at other
// desks at once, without waiting for the pane to be painted; a deletion told
// twice takes one off.
TEST_F(QuickSearchTest, CountFollowsAddedAndDeletedPatients)
{
    CPindlow *edit = LogIn();
    ASSERT_TRUE(edit);
    QLabel *count = edit->parentWidget()->findChild<QLabel *>(QStringLiteral("count"));
    ASSERT_TRUE(count);
    EXPECT_EQ(count->text(), QStringLiteral("[2位]"));
    const struct {
        uint16_t code;
        int patient;
        bool localEcho;
        const char *shown;
    } steps[] = {
        {NET_PATIENT_ADDED, 3, true, "[3位]"},   {NET_PATIENT_ADDED, 4, false, "[4位]"},
        {NET_PATIENT_DELETED, 4, false, "[3位]"}, {NET_PATIENT_DELETED, 4, true, "[3位]"},
        {NET_PATIENT_DELETED, 3, true, "[2位]"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.shown);
        if (step.code == NET_PATIENT_ADDED)
            AddPatient({PatientId(step.patient), "孙七", "sq", QStringLiteral("00010%1").arg(step.patient), "", ""});
        else
            ASSERT_TRUE(db.Exec("DELETE FROM patient WHERE id='" + PatientId(step.patient) + "'"));
        Echo(step.code, PatientId(step.patient), step.localEcho);
        QCoreApplication::processEvents();
        EXPECT_EQ(count->text(), QString::fromUtf8(step.shown));
    }
}

class QuickLookupStartTest : public PatientTestBase {
protected:
    QString CachedMobile(const QString &id)
    {
        QString mobile;
        const QByteArray key = id.toUtf8();
        bus.Send(PM_PATIENT_GET_MOBILE, reinterpret_cast<intptr_t>(key.constData()), reinterpret_cast<intptr_t>(&mobile));
        return mobile;
    }
};

// On an empty database the cache loads after the start's table upgrade, and
// holds what the upgraded table holds.
TEST_F(QuickLookupStartTest, CacheLoadsAfterTheTableUpgrade)
{
    StartModules();
    ASSERT_EQ(Upgrade("patient", 0), 37);
    ASSERT_EQ(Upgrade("patlog", 0), 17);
    AddPatient({PatientId(1), "王五", "ww", "000001", "", "13900000001"});
    bus.Send(PM_HOST_START);
    EXPECT_EQ(CachedMobile(PatientId(1)), "13900000001");
    EXPECT_TRUE(capture.Lines().filter("from patient").filter("doesn't exist").isEmpty());
}

} // namespace
