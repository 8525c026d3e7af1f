// The department and pick-one dialogs, driven offscreen as the user drives
// them: by typing into the search edit and choosing from its result list.
#include "dlgbatch.h"
#include "dlgpickone.h"
#include "pindlow.h"
#include "stafffixture.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Types into the search edit as the keys would, then presses Enter in the
// result list, which chooses its current entry when there is one.
void TypeAndChoose(CPindlow *search, const QString &typed)
{
    for (const QChar c : typed)
        search->OnChar(QString(c));
    for (QWidget *child : search->findChildren<QWidget *>()) {
        if (child->inherits("CSearchList") && child->isVisible())
            QTest::keyClick(child, Qt::Key_Return);
    }
}

// Sends a message that opens a pick dialog modally and types into it once
// it shows; a dialog still open afterwards is cancelled. The module has its
// own copy of the dialog class, so the dialog is found by class name.
void WithPickDialog(const char *typed, const std::function<void()> &send)
{
    bool driven = false;
    QTimer::singleShot(0, [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->inherits("CDlgPickOne") || !window->isVisible())
                continue;
            driven = true;
            TypeAndChoose(window->findChild<CPindlow *>(), QString::fromUtf8(typed));
            if (window->isVisible())
                window->close();
        }
        if (QWidget *modal = QApplication::activeModalWidget(); !driven && modal)
            modal->close();
    });
    send();
    EXPECT_TRUE(driven);
}

CWorkerCache &Staff()
{
    static CWorkerCache cache;
    if (cache.Items().isEmpty()) {
        cache.Merge({{"d1", "张三", "", 0x401, "", "修复科", "", "", true},
                     {"n1", "李四", "", WORKER_SORT_NURSE, "", "", "", "", true},
                     {"d2", "王五", "", WORKER_SORT_DOCTOR | WORKER_SORT_COUNSELLOR, "", "", "", "", false},
                     {"c1", "赵六", "", 0x410, "", "", "", "", true}});
    }
    return cache;
}

TERM_ITEM departments[] = {{"k1", "修复科", "xfk", 45, 1}, {"k2", "正畸科", "zjk", 45, 2}, {"n", "中国", "zg", 7, 1}};

void DepartmentTerms(int id, intptr_t a, intptr_t b)
{
    if (id != PM_TERM_LIST)
        return;
    for (TERM_ITEM &term : departments) {
        if (term.classId == a)
            reinterpret_cast<TERM_LIST *>(b)->push_back(&term);
    }
}

QPushButton *Button(QDialog &dialog, const char *text)
{
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        if (button->text() == QString::fromUtf8(text))
            return button;
    }
    return nullptr;
}

} // namespace

TEST(StaffDialogs, BatchDialogInsistsOnADepartment)
{
    CTestCapture capture;
    CDlgBatch dialog(&DepartmentTerms);
    auto *branches = dialog.findChild<QComboBox *>();
    ASSERT_NE(branches, nullptr);
    EXPECT_EQ(branches->count(), 2);
    EXPECT_EQ(branches->itemText(1), "正畸科");
    EXPECT_EQ(branches->currentIndex(), -1);

    dialog.show();
    Button(dialog, "确定")->click();
    ASSERT_EQ(capture.Boxes().size(), 1);
    EXPECT_EQ(capture.Boxes()[0].text, "请选择科室！");
    EXPECT_TRUE(dialog.isVisible());

    branches->setCurrentIndex(1);
    Button(dialog, "确定")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ChosenBranch(), "正畸科");

    CDlgBatch cancelled(&DepartmentTerms);
    cancelled.show();
    cancelled.findChild<QComboBox *>()->setCurrentIndex(0);
    Button(cancelled, "取消")->click();
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_EQ(cancelled.ChosenBranch(), QString());
}

TEST(StaffDialogs, PickOneOffersEmployedWorkersOfTheMask)
{
    const struct {
        int mask;
        const char *typed;
        const char *chosen;   // "": nothing to pick, the dialog stays open
    } cases[] = {
        {WORKER_SORT_DOCTOR, "zs", "d1"},   // by pinyin initials
        {WORKER_SORT_DOCTOR, "ls", ""},     // a nurse
        {0, "ls", "n1"},
        {0, "ww", ""},                      // has left
        {WORKER_SORT_COUNSELLOR, "ww", ""},
        {0, "张", "d1"},                    // by name
        {0, "修复", "d1"},                  // by department
    };
    for (const auto &c : cases) {
        CDlgPickOne dialog(Staff(), c.mask);
        dialog.show();
        TypeAndChoose(dialog.SearchEdit(), QString::fromUtf8(c.typed));
        const bool picked = *c.chosen != '\0';
        EXPECT_EQ(dialog.ChosenId(), QString::fromUtf8(c.chosen)) << c.typed;
        EXPECT_EQ(dialog.result(), picked ? QDialog::Accepted : 0) << c.typed;
        EXPECT_EQ(dialog.isVisible(), !picked) << c.typed;
    }

    // A '|' in a name splits no record: the worker is found and picked.
    CWorkerCache barred;
    barred.Merge({{"b1", "赵|六", "", WORKER_SORT_DOCTOR, "", "修|复", "", "", true}});
    for (const char *typed : {"赵", "修"}) {
        CDlgPickOne dialog(barred, 0);
        dialog.show();
        TypeAndChoose(dialog.SearchEdit(), QString::fromUtf8(typed));
        EXPECT_EQ(dialog.ChosenId(), "b1") << typed;
    }

    // Enter before a pick ends nothing, so no empty id is ever chosen.
    CDlgPickOne dialog(Staff(), 0);
    dialog.show();
    QTest::keyClick(dialog.SearchEdit(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
}

// Combo mode offers whoever the box lists, left or not, and selects the
// first item of the worker picked.
TEST_F(StaffTest, PickInComboSelectsThePickedWorkersFirstItem)
{
    StartWithStaff();
    WORKER_ITEM nurse{"n1", "李四"}, ghost{"ghost", "鬼"}, left{"d2", "王五"};
    QComboBox combo;
    combo.addItem("无");
    for (WORKER_ITEM *item : {&nurse, &ghost, &left, &nurse})
        combo.addItem(item->name, QVariant::fromValue(static_cast<void *>(item)));
    const auto pick = [&](const char *typed) {
        WithPickDialog(typed, [&] { bus.Send(PM_STAFF_PICK_IN_COMBO, 0x1000, reinterpret_cast<intptr_t>(&combo)); });
    };

    pick("ww");
    EXPECT_EQ(combo.currentIndex(), 3);
    pick("ls");   // listed twice: the first item
    EXPECT_EQ(combo.currentIndex(), 1);
    pick("zs");   // not in the box: nothing to pick, then cancelled
    EXPECT_EQ(combo.currentIndex(), 1);
    bus.Send(PM_STAFF_PICK_IN_COMBO, 0, 0);
}

TEST_F(StaffTest, PickWritesTheChosenIdOnlyWhenOneWasPicked)
{
    StartWithStaff();
    QString chosen = "preset";
    const auto pick = [&](const char *typed, QString *out) {
        WithPickDialog(typed, [&] { bus.Send(PM_STAFF_PICK, WORKER_SORT_DOCTOR, reinterpret_cast<intptr_t>(out)); });
    };
    pick("ls", &chosen);   // a nurse: cancelled
    EXPECT_EQ(chosen, "preset");
    pick("qq", &chosen);
    EXPECT_EQ(chosen, "me");
    pick("zs", nullptr);   // shown all the same
}
