// The quick-search bar of the built module after a login: typing finds a
// patient in the quick-lookup block, choosing it makes it the current
// patient, and a doctor limited to his own patients finds only those.
#include "patienttestbase.h"

#include "pindlow.h"

#include <QTest>

namespace {

const QString kDoctor = QStringLiteral("d0c0000000000000000000000000d0c1");
const QString kOtherDoctor = QStringLiteral("d0c0000000000000000000000000d0c2");

class QuickSearchTest : public PatientTestBase {
protected:
    void SetUp() override
    {
        PatientTestBase::SetUp();
        StartModulesWithPatients(
            {{PatientId(1), "张三丰", "zsf", "000101", "010-6655", "13900001111", kDoctor, kDoctor},
             {PatientId(2), "张小凡", "zxf", "000102", "021-7788", "13700002222", kOtherDoctor, kOtherDoctor}});
    }

    CPindlow *LogIn()
    {
        bus.Send(PM_USER_LOGIN);
        void *edit = nullptr;
        bus.Send(PM_PATIENT_GET_QUICK_SEARCH, 0, reinterpret_cast<intptr_t>(&edit));
        return static_cast<CPindlow *>(edit);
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

TEST_F(QuickSearchTest, DoctorLimitedToOwnPatientsFindsOnlyThose)
{
    userId = kDoctor;
    rights << 1861;
    CPindlow *edit = LogIn();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->Search().FilterAim(), kDoctor);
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

} // namespace
