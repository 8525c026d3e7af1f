// The dialogs that change one field of the current patient: the first-visit
// doctor and date, and the WeChat id.
#include "cdlg_card.h"
#include "cdlgmodifyfirst.h"
#include "cdlgwechat.h"
#include "columnlimits.h"
#include "dialogstest.h"
#include "patientglobals.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace {

// Starts each test with the same first-visit doctor, zhao, in the patient's row and in
// CurrentPatient, so a test can tell whether a dialog changed both, or neither after a refusal.
// Both doctors are on the staff list the dialog chooses from.
class PatientFieldsTest : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        // A failed ASSERT in the base SetUp leaves that function alone; without this check the
        // update below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(db.Exec(QStringLiteral("update patient set first_doctor='%1' where id='%2'").arg(zhao, zhang.id)));
        MakeCurrent(zhang);
        CurrentPatient.SetFirstDoctor(zhao);
        AddWorker(doctors, wang, QStringLiteral("王医生"), QString());
        AddWorker(doctors, zhao, QStringLiteral("赵医生"), QString());
    }
    // Reads the patient's row back from the database, independently of CurrentPatient. The column
    // list goes into the statement as it is, so several names may be given, separated by commas.
    // With no row, value(0) gives an empty list and the comparison fails instead of indexing out
    // of range.
    QStringList Stored(const char *columns)
    {
        const QList<QStringList> rows =
            db.Rows(QStringLiteral("select %1 from patient where id='%2'").arg(QLatin1String(columns), zhang.id));
        return rows.value(0);
    }

    QString wang = QStringLiteral("d0c00000000000000000000000000001");
    QString zhao = QStringLiteral("d0c00000000000000000000000000002");
    const QString failed = QStringLiteral("此次操作不成功！请检查数据库服务器工作是否正常，以及网络连接情况是否正常！");
};

TEST_F(PatientFieldsTest, FirstVisitDoctorAndDateAreSavedAndAnnounced)
{
    // The dialog saves first-visit data under this right; the refusal test below shows accept()
    // without it.
    rights = {173};
    CurrentPatient.SetFirstDate(QStringLiteral("20230405"));
    CDlgModifyFirst dialog;
    auto *doctor = dialog.findChild<QComboBox *>(QStringLiteral("doctor"));
    EXPECT_EQ(doctor->currentText(), QStringLiteral("赵医生"));
    EXPECT_EQ(dialog.findChild<QDateEdit *>(QStringLiteral("date"))->date(), QDate(2023, 4, 5));

    // The date is left alone, yet it is expected in the row and in the announcement too: both
    // fields are saved together.
    doctor->setCurrentText(QStringLiteral("王医生"));
    dialog.accept();
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Stored("first_doctor,first_date"), QStringList({wang, QStringLiteral("20230405")}));
    EXPECT_EQ(CurrentPatient.GetFirstDoctor(), wang);
    EXPECT_EQ(CurrentPatient.GetFirstDate(), QStringLiteral("20230405"));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].flags, uint32_t(NET_PATIENT_FIRST_VISIT_CHANGED));
    // Two ids in slots of 34 bytes each, then the 8 date digits without padding: 34 + 34 + 8 = 76.
    EXPECT_EQ(events[0].data.size(), 76);
    EXPECT_EQ(Field(events[0].data, 0), zhang.id);
    EXPECT_EQ(Field(events[0].data, 34), wang);
    EXPECT_EQ(Field(events[0].data, 68), QStringLiteral("20230405"));
}

TEST_F(PatientFieldsTest, FirstVisitIsRefusedWithoutDoctorOrRight)
{
    // An id that is not on the staff list selects no doctor, and a date that is not eight digits
    // is not taken over: the dialog shows 2024-03-05 instead.
    CurrentPatient.SetFirstDoctor(QStringLiteral("gone"));
    CurrentPatient.SetFirstDate(QStringLiteral("2023-4-5"));
    CDlgModifyFirst dialog;
    dialog.show();
    EXPECT_EQ(dialog.findChild<QComboBox *>(QStringLiteral("doctor"))->currentIndex(), -1);
    EXPECT_EQ(dialog.findChild<QDateEdit *>(QStringLiteral("date"))->date(), QDate(2024, 3, 5));

    dialog.accept();   // the form hid its button; the dialog still asks
    rights = {173};
    // Just the beginning of a doctor's name, which does not count as a choice.
    dialog.findChild<QComboBox *>(QStringLiteral("doctor"))->setCurrentText(QStringLiteral("王"));
    dialog.accept();
    // The right is checked before the doctor: the first accept() lacks both and reports the right
    // alone.
    EXPECT_EQ(boxes, QStringList({QStringLiteral("对不起，您无此权限!"), QStringLiteral("请选择初诊医生!")}));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Stored("first_doctor"), QStringList{zhao});
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(PatientFieldsTest, WeChatIdIsStoredAsTypedAndUnbound)
{
    // The leading blank, the quote and the backslash must all come back unchanged from the
    // database.
    const QString typed = QStringLiteral(" wx'o\\1");   // char columns drop trailing blanks
    {
        CDlgWeChat dialog;
        dialog.findChild<QLineEdit *>(QStringLiteral("wechat"))->setText(typed);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(Stored("wechat"), QStringList{typed});
    EXPECT_EQ(CurrentPatient.GetWechat(), typed);
    {
        // A second dialog must start from the id just saved; clearing it then tests that an empty
        // id is accepted and removes the stored one.
        CDlgWeChat dialog;
        EXPECT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("wechat"))->text(), typed);
        dialog.findChild<QLineEdit *>(QStringLiteral("wechat"))->clear();
        dialog.accept();
    }
    EXPECT_EQ(Stored("wechat"), QStringList{QString()});
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].flags, uint32_t(NET_PATIENT_WECHAT_CHANGED));
    // The id's slot plus 7 ASCII characters, 41 bytes; an empty id below leaves the bare slot of
    // 34.
    EXPECT_EQ(events[0].data.size(), 34 + typed.size());
    EXPECT_EQ(Field(events[0].data, 0), zhang.id);
    EXPECT_EQ(Field(events[0].data, 34), typed);
    EXPECT_EQ(events[1].data.size(), 34);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(PatientFieldsTest, FailedUpdatesAreReported)
{
    rights = {173};
    CurrentPatient.SetWechat(QStringLiteral("old"));
    // Without the table each update fails, although the right and the chosen doctor are in order.
    ASSERT_TRUE(db.Exec(QStringLiteral("drop table patient")));
    CDlgWeChat wechat;
    wechat.findChild<QLineEdit *>(QStringLiteral("wechat"))->setText(QStringLiteral("new"));
    wechat.accept();
    CDlgModifyFirst first;
    first.accept();
    EXPECT_EQ(boxes, QStringList({failed, failed}));
    // CurrentPatient may take a new value only after the update has succeeded, otherwise it would
    // differ from the database.
    EXPECT_EQ(CurrentPatient.GetWechat(), QStringLiteral("old"));
    EXPECT_EQ(CurrentPatient.GetFirstDoctor(), zhao);
    EXPECT_TRUE(events.isEmpty());
}

// Typed texts stop at their columns' lengths; a column narrowed behind the
// dialog's back is refused by the server and said with the field, the typed
// id kept in the open dialog and nothing announced.
TEST_F(PatientFieldsTest, TextsLongerThanTheirColumnsStopAtTheFieldOrAreSaid)
{
    // Column lengths are remembered between dialogs: the last dialog here is built after the
    // column shrinks to 5, yet still accepts 8 characters. Resetting at both ends keeps remembered
    // lengths from passing between this test and others.
    CColumnLimits::Reset();
    CDlgWeChat wechat;
    CDlg_Card card;
    const struct {
        QLineEdit *edit;
        int length;
    } edits[] = {{wechat.findChild<QLineEdit *>(QStringLiteral("wechat")), 50},
                 {card.findChild<QLineEdit *>(QStringLiteral("card")), 40}};
    for (const auto &e : edits) {
        ASSERT_TRUE(e.edit);
        EXPECT_EQ(e.edit->maxLength(), e.length) << e.edit->objectName().toStdString();
        // Nine characters too many: setText cuts at maxLength, so 59 become 50 and 49 become 40.
        e.edit->setText(QString(e.length + 9, QLatin1Char('7')));
        EXPECT_EQ(e.edit->text().size(), e.length) << e.edit->objectName().toStdString();
    }
    wechat.accept();
    EXPECT_EQ(wechat.result(), QDialog::Accepted);
    EXPECT_EQ(Stored("wechat"), QStringList{QString(50, QLatin1Char('7'))});
    // The accept above succeeded and announced itself; dropping that leaves the last check to the
    // refused dialog.
    events.clear();

    // The row still holds 50 digits, which would not fit the narrowed column, so it is emptied
    // before the ALTER.
    ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE patient SET wechat=''")));
    ASSERT_TRUE(db.Exec(QStringLiteral("ALTER TABLE patient MODIFY wechat varchar(5) NOT NULL default ''")));
    CurrentPatient.SetWechat(QStringLiteral("old"));
    CDlgWeChat refused;
    refused.show();
    refused.findChild<QLineEdit *>(QStringLiteral("wechat"))->setText(QStringLiteral("wx123456"));
    refused.accept();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("内容过长：微信号")});
    EXPECT_TRUE(refused.isVisible());
    EXPECT_EQ(refused.findChild<QLineEdit *>(QStringLiteral("wechat"))->text(), QStringLiteral("wx123456"));
    EXPECT_EQ(CurrentPatient.GetWechat(), QStringLiteral("old"));
    EXPECT_TRUE(events.isEmpty());
    CColumnLimits::Reset();
}

} // namespace
