// The relatives dialog: links listed from either side, added, deleted,
// jumped to, and failures that the user must hear of.
#include "cdlg_friend.h"
#include "dialogstest.h"
#include "gridctrl.h"
#include "patientlock.h"

#include <QLineEdit>

namespace {

// Drives the relatives dialog through its own handlers and checks three things: the grid it shows,
// the rows in the friends table, and the message boxes it raised. Each test opens the dialog on
// one patient, picks the other through OnSearchPicked or focuses a grid row, then calls OnAdd,
// OnDelete or OnJump. A link is one row holding both patient ids, so it must list the other
// patient whichever column holds the dialog's own. The boxes list accumulates, so tests clear it
// before checking the next step's messages.
class FriendsTest : public DialogsTest {
protected:
    // Other patient's number, name and the note of each listed link.
    static QList<QStringList> Listed(CDlg_Friend &dialog)
    {
        QList<QStringList> rows;
        CGridCtrl *grid = dialog.Grid();
        // Row 0 is the heading, so an empty list gives no rows here.
        for (int row = 1; row < grid->GetRowCount(); ++row)
            rows.append({grid->GetItemText(row, 2), grid->GetItemText(row, 3), grid->GetItemText(row, 4)});
        return rows;
    }
    static void Open(CDlg_Friend &dialog, const PatientRow &row)
    {
        // The patient must be set before show(), as the tests read the grid straight afterwards.
        dialog.patientId = row.id;
        dialog.show();
    }

    const PatientRow &a = zhang;
    const PatientRow &b = li;
};

TEST_F(FriendsTest, LinkShowsInTheDialogsOfBoth)
{
    CDlg_Friend dialogA;
    Open(dialogA, a);
    dialogA.OnAdd();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("请先搜索到需要添加的患者")});

    boxes.clear();
    dialogA.OnSearchPicked(32785, PatientId(9));   // not in the quick-lookup cache
    EXPECT_EQ(boxes, QStringList{QStringLiteral("没有找到患者！请重新输入!")});

    boxes.clear();
    dialogA.OnSearchPicked(32785, b.id);
    EXPECT_EQ(dialogA.findChild<QLineEdit *>(QStringLiteral("name"))->text(), b.name);
    EXPECT_EQ(dialogA.findChild<QLineEdit *>(QStringLiteral("number"))->text(), b.str1);
    dialogA.findChild<QLineEdit *>(QStringLiteral("note"))->setText(QStringLiteral("O'Brien表弟"));
    dialogA.OnAdd();
    dialogA.OnAdd();   // no new pick: a second link between the same two
    EXPECT_TRUE(boxes.isEmpty());
    // The apostrophe typed in the note is stored and shown as a backtick.
    const QStringList shownInA{b.str1, b.name, QStringLiteral("O`Brien表弟")};
    EXPECT_EQ(Listed(dialogA), QList<QStringList>({shownInA, shownInA}));
    // The picked patient goes into ida and the dialog's own into idb.
    EXPECT_EQ(db.Rows(QStringLiteral("select ida,idb,note from friends")),
              QList<QStringList>({{b.id, a.id, QStringLiteral("O`Brien表弟")}, {b.id, a.id, QStringLiteral("O`Brien表弟")}}));

    cachedNumbers.remove(a.id);   // a linked patient missing from the cache
    CDlg_Friend dialogB;
    Open(dialogB, b);
    // Without a cached number the link is still listed, with an empty number cell.
    const QStringList shownInB{QString(), a.name, QStringLiteral("O`Brien表弟")};
    EXPECT_EQ(Listed(dialogB), QList<QStringList>({shownInB, shownInB}));
}

TEST_F(FriendsTest, DeletesTheFocusedLinkAndJumps)
{
    // Patient a is ida in L1 and idb in L2, so both directions must be listed.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into friends values('L1','%1','%2','同事'),('L2','%2','%1','邻居')")
                            .arg(a.id, b.id)));
    CDlg_Friend dialog;
    Open(dialog, a);
    ASSERT_EQ(Listed(dialog).size(), 2);
    dialog.OnDelete();   // no focused row
    EXPECT_EQ(Listed(dialog).size(), 2);

    // Column 0 holds the link's id; looking L1 up there avoids relying on row order.
    const int row = dialog.Grid()->GetItemText(1, 0) == QLatin1String("L1") ? 1 : 2;
    dialog.Grid()->SetFocusCell(row, 2);
    dialog.OnDelete();
    EXPECT_EQ(db.Rows(QStringLiteral("select id from friends")), QList<QStringList>({{QStringLiteral("L2")}}));
    EXPECT_EQ(Listed(dialog), QList<QStringList>({{b.str1, b.name, QStringLiteral("邻居")}}));
    EXPECT_TRUE(boxes.isEmpty());

    dialog.Grid()->SetFocusCell(1, 3);
    dialog.OnJump();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(selected, QStringList{b.id});
}

// Either patient being deleted at another desk, or gone: no link is made.
TEST_F(FriendsTest, NoLinkToAPatientGoing)
{
    for (const PatientRow *going : {&a, &b}) {
        for (const char *change : {"UPDATE patient SET deleting=1 WHERE id='%1'", "DELETE FROM patient WHERE id='%1'"}) {
            SCOPED_TRACE(QString::fromUtf8(change).arg(going->name).toStdString());
            CDlg_Friend dialog;
            Open(dialog, a);
            dialog.OnSearchPicked(32785, b.id);
            // The change comes after the pick, so OnAdd itself has to notice it.
            ASSERT_TRUE(db.Exec(QString::fromUtf8(change).arg(going->id)));
            boxes.clear();
            dialog.OnAdd();
            EXPECT_EQ(boxes, QStringList{QString::fromUtf8(kPatientGoneText)});
            EXPECT_EQ(db.Value(QStringLiteral("select count(*) from friends")), QStringLiteral("0"));
            // A patient only marked still has a row, which must go before AddPatient inserts it
            // afresh for the next round.
            ASSERT_TRUE(db.Exec(QStringLiteral("DELETE FROM patient WHERE id='%1'").arg(going->id)));
            AddPatient(*going);
        }
    }
}

TEST_F(FriendsTest, FailedStatementsAreReported)
{
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into friends values('L1','%1','%2','')").arg(b.id, a.id)));
    CDlg_Friend dialog;
    Open(dialog, a);
    dialog.OnSearchPicked(32785, b.id);
    // Pick and focus are set while the table exists; without them OnAdd would ask for a search and
    // OnDelete would do nothing, and neither would reach the failing statement.
    dialog.Grid()->SetFocusCell(1, 2);
    ASSERT_TRUE(db.Exec(QStringLiteral("drop table friends")));
    dialog.OnDelete();
    dialog.OnAdd();
    const QString failed = QStringLiteral("此次操作不成功！请检查数据库服务器工作是否正常，以及网络连接情况是否正常！");
    // One box per failed call, delete first.
    EXPECT_EQ(boxes, QStringList({failed, failed}));
}

} // namespace
