// Offscreen widget tests of what the grid tells its parent: the order of
// the notices on a press (a check box toggles first), double clicks,
// keyboard moves, header sorting, edits and border drags.
#include "gridcellcheck.h"
#include "gridcellcombo.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "gridtyping.h"
#include "waitgate.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct Notice {
    int code;
    int row;
    int col;
};

class GridNotices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent.resize(500, 300);
        grid.Create(QRect(0, 0, 480, 280), &parent, 2000);
        grid.SetColumnCount(3);
        grid.SetFixedRowCount(1);
        for (int c = 0; c < 3; ++c)
            grid.SetItemText(0, c, QStringLiteral("H%1").arg(c));
        for (const char *text : {"b", "c", "a"})
            grid.InsertRow(text);
        QObject::connect(&grid, &CGridCtrl::notify, [this](const NM_GRIDVIEW &nm) {
            EXPECT_EQ(nm.idFrom, 2000);
            notices.push_back({nm.code, nm.iRow, nm.iColumn});
            if (nm.code == GVN_SELCHANGING && checkAt)
                checkSeenAtChanging = checkAt->GetCheck();
        });
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }

    QTableView *View(int which) const { return grid.findChildren<QTableView *>().at(which); }
    QTableView *Main() const { return qobject_cast<QTableView *>(grid.focusProxy()); }
    // Closed editors are hidden until deleted.
    bool EditorOpen() const
    {
        const QList<QWidget *> editors = Main()->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        return std::any_of(editors.begin(), editors.end(), [](const QWidget *editor) { return editor->isVisible(); });
    }
    QPoint CellCentre(QTableView *view, int row, int col) const
    {
        return view->visualRect(view->model()->index(row, col)).center();
    }
    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const Notice &n : notices)
            codes.push_back(n.code);
        return codes;
    }

    QWidget parent;
    CGridCtrl grid;
    std::vector<Notice> notices;
    CGridCellCheck *checkAt = nullptr;
    bool checkSeenAtChanging = false;
};

TEST_F(GridNotices, CheckBoxTogglesBeforeSelectionAndClickNotices)
{
    grid.SetListMode(true);
    checkAt = grid.SetCellType<CGridCellCheck>(2, 0);
    grid.SetItemText(2, 0, QString());
    grid.SetItemFormat(2, 0, 0x25);
    QTest::mouseClick(Main()->viewport(), Qt::LeftButton, {}, CellCentre(Main(), 2, 0));
    EXPECT_TRUE(checkAt->GetCheck());
    EXPECT_TRUE(checkSeenAtChanging) << "the box has its new state when -100 arrives";
    EXPECT_EQ(Codes(), (std::vector<int>{GVN_SELCHANGING, GVN_SELCHANGED, NM_CLICK}));
    EXPECT_EQ(notices.back().row, 2);
    EXPECT_EQ(notices.back().col, 0);
    EXPECT_TRUE(grid.IsCellSelected(2, 2)) << "list mode selects the whole row";

    grid.SetItemState(2, 0, GVIS_READONLY);
    QTest::mouseClick(Main()->viewport(), Qt::LeftButton, {}, CellCentre(Main(), 2, 0));
    EXPECT_TRUE(checkAt->GetCheck()) << "a read-only box does not change";
}

TEST_F(GridNotices, DoubleClickCarriesTheCell)
{
    grid.SetEditable(false);
    QTest::mouseDClick(Main()->viewport(), Qt::LeftButton, {}, CellCentre(Main(), 3, 1));
    const auto dbl = std::find_if(notices.begin(), notices.end(),
                                  [](const Notice &n) { return n.code == NM_DBLCLK; });
    ASSERT_NE(dbl, notices.end());
    EXPECT_EQ(dbl->row, 3);
    EXPECT_EQ(dbl->col, 1);

}

TEST_F(GridNotices, KeyboardMoveSendsChangingThenChanged)
{
    grid.SetFocusCell(1, 0);
    EXPECT_TRUE(notices.empty()) << "setting the focus from code sends nothing";
    Main()->setFocus();
    QTest::keyClick(Main(), Qt::Key_Down);
    ASSERT_EQ(Codes(), (std::vector<int>{GVN_SELCHANGING, GVN_SELCHANGED}));
    EXPECT_EQ(notices[0].row, 2);
    EXPECT_EQ(grid.GetFocusCell().row, 2);
}

TEST_F(GridNotices, HeaderClickSortsAndTogglesOrder)
{
    grid.SetHeaderSort(true);
    grid.SetCellName(3, 0, "row-a");
    QTableView *top = View(1);
    QTest::mouseClick(top->viewport(), Qt::LeftButton, {}, CellCentre(top, 0, 0));
    EXPECT_EQ(grid.GetItemText(1, 0), "a");
    EXPECT_EQ(grid.GetCellName(1, 0), "row-a");
    QTest::mouseClick(top->viewport(), Qt::LeftButton, {}, CellCentre(top, 0, 0));
    EXPECT_EQ(grid.GetItemText(1, 0), "c");
    EXPECT_EQ(grid.GetItemText(0, 0), "H0") << "the header row stays";
}

TEST_F(GridNotices, EditsSendBeginAndEnd)
{
    grid.SetFocusCell(1, 1);
    grid.SetItemText(1, 1, "old");
    grid.SetItemText(2, 1, "keep");
    grid.SetItemState(2, 1, GVIS_READONLY);
    grid.SetSelectedRange(1, 1, 2, 1);
    Main()->setFocus();
    QTest::keyClick(Main(), Qt::Key_Delete);
    EXPECT_TRUE(notices.empty()) << "told from the event loop";
    QApplication::processEvents();
    ASSERT_EQ(Codes(), (std::vector<int>{GVN_ENDLABELEDIT}));
    EXPECT_EQ(notices[0].row, 1);
    EXPECT_EQ(grid.GetItemText(1, 1), QString());
    EXPECT_EQ(grid.GetItemText(2, 1), "keep") << "read-only cells are not emptied";
    EXPECT_TRUE(grid.GetGridChanged());

    notices.clear();
    Main()->edit(Main()->model()->index(3, 2));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText("typed");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the view commits on the next turn
    EXPECT_EQ(Codes(), (std::vector<int>{GVN_BEGINLABELEDIT})) << "told once the editor has closed";
    QApplication::processEvents();
    EXPECT_EQ(Codes(), (std::vector<int>{GVN_BEGINLABELEDIT, GVN_ENDLABELEDIT}));
    EXPECT_EQ(grid.GetItemText(3, 2), "typed");

    notices.clear();
    grid.SetEditable(false);
    Main()->edit(Main()->model()->index(3, 2));
    EXPECT_EQ(qobject_cast<QLineEdit *>(QApplication::focusWidget()), nullptr);
    EXPECT_TRUE(notices.empty());
}

// A column of numbers takes its rule: what the shared parser refuses cannot
// be typed, a half-typed number keeps the cell's text, and the rule moves
// with its column.
TEST_F(GridNotices, NumberColumnRefusesJunkAsItIsTyped)
{
    grid.SetColumnAmountRule(1, AmountRule::Signed());
    grid.SetColumnAmountRule(2, AmountRule::Quantity(1));
    grid.InsertColumn(QStringLiteral("H"), GridFormat::FixedDefault, 0);
    grid.DeleteColumn(0);
    const struct {
        int col;
        const char *typed;
        const char *stored;
    } cases[] = {
        {2, "12.5", "12.5"}, {2, "50元", "50"}, {2, "1,200", "1200"}, {2, "abc", ""},
        {2, "-3", "3"}, {2, "2.55", "2.5"}, {2, "1e3", "13"},
        {1, "-40", "-40"}, {1, "-", "7"}, {1, "-1,000元", "-1000"}, {1, ".", "7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        grid.SetItemText(1, c.col, QStringLiteral("7"));
        Main()->edit(Main()->model()->index(1, c.col));
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->clear();
        for (const QChar key : QString::fromUtf8(c.typed)) {   // key by key, as a user types
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(key));
            QApplication::sendEvent(editor, &press);
        }
        grid.EndEditing();
        QApplication::processEvents();
        EXPECT_EQ(grid.GetItemText(1, c.col), QString::fromUtf8(c.stored));
    }
    grid.SetItemText(2, 2, QStringLiteral("3.5"));
    grid.SetItemText(3, 2, QStringLiteral("5元"));
    EXPECT_EQ(grid.GetItemAmount(2, 2), 3.5);
    EXPECT_EQ(grid.GetItemAmount(3, 2), std::nullopt);
    EXPECT_EQ(grid.ColumnAmountRule(0), std::nullopt);
}

// A column of a text column's cells takes at most its length as it is typed
// or pasted, an editable drop-down's text too, and the length moves with its
// column.
TEST_F(GridNotices, TextColumnTakesAtMostItsLength)
{
    grid.SetColumnMaxLength(1, 4);
    grid.SetColumnMaxLength(2, 6);
    grid.InsertColumn(QStringLiteral("H"), GridFormat::FixedDefault, 0);
    grid.DeleteColumn(0);
    EXPECT_EQ(grid.ColumnMaxLength(0), 0);
    const struct {
        int col;
        const char *typed;
        const char *stored;
    } cases[] = {
        {1, "左下六牙", "左下六牙"}, {1, "左下六牙松动", "左下六牙"}, {1, "", ""},
        {2, "复诊 取模", "复诊 取模"}, {2, "复诊 取模后试戴", "复诊 取模后"},
        {0, "不限长度的一列照样收下", "不限长度的一列照样收下"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(TypeIntoGridCell(&grid, 1, c.col, QString::fromUtf8(c.typed)), QString::fromUtf8(c.stored));
    }

    QGuiApplication::clipboard()->setText(QStringLiteral("烤瓷冠一颗"));
    Main()->edit(Main()->model()->index(2, 1));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->clear();
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    grid.EndEditing();
    QApplication::processEvents();
    EXPECT_EQ(grid.GetItemText(2, 1), QStringLiteral("烤瓷冠一"));

    auto *combo = grid.SetCellType<CGridCellCombo>(3, 1);
    ASSERT_NE(combo, nullptr);
    combo->SetOptions({QStringLiteral("全瓷")});
    combo->SetStyle(CGridCellCombo::DropDown);
    const QModelIndex comboCell = Main()->model()->index(3, 1);
    Main()->edit(comboCell);
    auto *box = qobject_cast<QComboBox *>(Main()->indexWidget(comboCell));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->lineEdit(), nullptr);
    EXPECT_EQ(box->lineEdit()->maxLength(), 4);
}

// A handler of the begin-edit notice may turn the cell into a drop-down for
// the edit: the editor opened is then the drop-down's, showing the cell's
// text, and what is typed into it is kept at the first edit already.
TEST_F(GridNotices, ACellTurnedIntoADropDownAtTheBeginOfAnEditIsEditedAsOne)
{
    QObject::connect(&grid, &CGridCtrl::notify, [this](const NM_GRIDVIEW &nm) {
        if (nm.code != GVN_BEGINLABELEDIT || nm.iColumn != 2)
            return;
        if (auto *choice = grid.SetCellType<CGridCellCombo>(nm.iRow, nm.iColumn)) {
            choice->SetOptions({QStringLiteral("取模"), QStringLiteral("试戴")});
            choice->SetStyle(CGridCellCombo::DropDown);
        }
    });
    grid.SetItemText(1, 2, QStringLiteral("取模"));
    const QModelIndex cell = Main()->model()->index(1, 2);
    Main()->edit(cell);
    auto *box = qobject_cast<QComboBox *>(Main()->indexWidget(cell));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), QStringLiteral("取模"));
    grid.EndEditing();
    QApplication::processEvents();
    EXPECT_EQ(TypeIntoGridCell(&grid, 1, 2, QStringLiteral("复诊")), QStringLiteral("复诊"));
    EXPECT_EQ(Codes().front(), GVN_BEGINLABELEDIT);
}

// Waits in an event loop of its own, as a save waits for the server.
void WaitAsASaveDoes(int milliseconds, const std::function<void()> &meanwhile = {})
{
    QEventLoop wait;
    if (meanwhile)
        QTimer::singleShot(milliseconds / 3, &wait, meanwhile);
    QTimer::singleShot(milliseconds, &wait, &QEventLoop::quit);
    wait.exec();
}

// The end-of-edit notice comes from the event loop once the editor has
// closed, once per edit: its handler may wait as a save does, even for a
// drop-down confirmed with Return (whose box is still inside its own key
// handling). What is typed over a cell replaces its value, in a drop-down too.
TEST_F(GridNotices, TheEndOfAnEditIsToldAfterItsEditorHasClosed)
{
    auto *shade = grid.SetCellType<CGridCellCombo>(1, 2);
    ASSERT_NE(shade, nullptr);
    shade->SetOptions({QStringLiteral("A1"), QStringLiteral("A2")});
    shade->SetStyle(CGridCellCombo::DropDown);
    grid.SetItemText(1, 2, QStringLiteral("182"));
    grid.SetItemText(1, 1, QStringLiteral("旧"));
    QStringList told;
    QObject::connect(&grid, &CGridCtrl::notify, [&](const NM_GRIDVIEW &nm) {
        if (nm.code != GVN_ENDLABELEDIT)
            return;
        told << QStringLiteral("%1,%2 %3 %4")
                    .arg(nm.iRow)
                    .arg(nm.iColumn)
                    .arg(grid.GetItemText(nm.iRow, nm.iColumn),
                         EditorOpen() ? "editing" : "closed");
        WaitAsASaveDoes(30);
    });
    const struct {
        int col;
        const char *typed;
        const char *stored;
    } cases[] = {
        {2, "183", "183"}, {2, "9", "9"}, {2, "A2", "A2"}, {2, "比色", "比色"}, {1, "新的", "新的"}, {1, "x", "x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        told.clear();
        EXPECT_EQ(KeyIntoGridCell(&grid, 1, c.col, QString::fromUtf8(c.typed)), QString::fromUtf8(c.stored));
        EXPECT_EQ(told, QStringList{QStringLiteral("1,%1 %2 closed").arg(c.col).arg(QString::fromUtf8(c.stored))});
    }
    EXPECT_EQ(grid.GetRowCount(), 4);
}

// A notice still queued goes with its row: to the row's new place when rows
// moved, nowhere when the row was deleted or its cell refilled meanwhile.
// An explicit end of editing sends it at once; a save's wait holds it.
TEST_F(GridNotices, AQueuedEndOfEditFollowsItsRowOrIsDropped)
{
    const auto fill = [this] {
        grid.DeleteNonFixedRows();
        for (const char *text : {"b", "c", "a"})
            grid.InsertRow(text);
        QApplication::processEvents();
        notices.clear();
    };
    // Committed and closed at once, as when the focus leaves the editor.
    const auto leaveTyped = [this](int row) {
        const QModelIndex index = Main()->model()->index(row, 1);
        Main()->edit(index);
        auto *editor = qobject_cast<QLineEdit *>(Main()->indexWidget(index));
        ASSERT_NE(editor, nullptr);
        editor->setText(QStringLiteral("typed"));
        emit Main()->itemDelegate()->commitData(editor);
        emit Main()->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    };
    const auto ends = [this] {
        QStringList rows;
        for (const Notice &n : notices)
            if (n.code == GVN_ENDLABELEDIT)
                rows << QStringLiteral("%1:%2").arg(n.row).arg(grid.GetItemText(n.row, 0));
        return rows;
    };
    const struct {
        const char *meanwhile;
        std::function<void(CGridCtrl &)> change;
        QStringList told;
    } cases[] = {
        {"nothing", [](CGridCtrl &) {}, {"1:b"}},
        {"a row inserted above", [](CGridCtrl &g) { g.InsertRow(QStringLiteral("new"), 1); }, {"2:b"}},
        {"sorted", [](CGridCtrl &g) { g.SortTextItems(0, true); }, {"2:b"}},
        {"the row deleted", [](CGridCtrl &g) { g.DeleteRow(1); }, {}},
        {"the cell refilled", [](CGridCtrl &g) { g.SetItemText(1, 1, QStringLiteral("stored")); }, {}},
        {"the list refilled", [](CGridCtrl &g) {
             g.DeleteNonFixedRows();
             for (const char *text : {"b", "c"})
                 g.InsertRow(text);
         }, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.meanwhile);
        fill();
        leaveTyped(1);
        EXPECT_TRUE(ends().isEmpty()) << "told inside the commit";
        c.change(grid);
        QApplication::processEvents();
        EXPECT_EQ(ends(), c.told);
    }

    fill();
    leaveTyped(2);
    grid.EndEditing();
    EXPECT_EQ(ends(), QStringList{"2:c"}) << "an explicit end sends before it returns";

    fill();
    leaveTyped(3);
    {
        const CWaitGate::Hold saving;
        QApplication::processEvents();
        grid.EndEditing();
        EXPECT_TRUE(ends().isEmpty()) << "told inside a save's wait";
    }
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(ends(), QStringList{"3:a"});

    // A save clicked before the event loop came round finds the edit told.
    QPushButton save(QStringLiteral("保存"), &parent);
    save.show();
    QStringList toldAtClick{"none"};
    QObject::connect(&save, &QPushButton::clicked, [&] { toldAtClick = ends(); });
    fill();
    leaveTyped(1);
    QTest::mouseClick(&save, Qt::LeftButton);
    EXPECT_EQ(toldAtClick, QStringList{"1:b"});
}

// Tab out of a typed cell: the end of its edit is told, with no editor
// open, before the next cell's edit begins; when the handler's wait sees
// the row deleted by another desk's record, no editor opens on a row that
// is gone, and the grid lives on.
TEST_F(GridNotices, TheNextCellsEditBeginsAfterTheEndOfTheOneBefore)
{
    bool deleteMeanwhile = false;
    QStringList told;
    QObject::connect(&grid, &CGridCtrl::notify, [&](const NM_GRIDVIEW &nm) {
        if (nm.code == GVN_BEGINLABELEDIT)
            told << QStringLiteral("begin %1,%2").arg(nm.iRow).arg(nm.iColumn);
        if (nm.code != GVN_ENDLABELEDIT)
            return;
        told << QStringLiteral("end %1,%2 %3").arg(nm.iRow).arg(nm.iColumn).arg(EditorOpen() ? "editing" : "closed");
        WaitAsASaveDoes(60, [&] {
            if (deleteMeanwhile)
                grid.DeleteRow(nm.iRow);
        });
    });
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted);
        deleteMeanwhile = deleted;
        const QModelIndex index = Main()->model()->index(1, 1);
        Main()->setCurrentIndex(index);
        Main()->edit(index);
        auto *editor = qobject_cast<QLineEdit *>(Main()->indexWidget(index));
        ASSERT_NE(editor, nullptr);
        editor->setText(QStringLiteral("typed"));
        told.clear();
        QTest::keyClick(editor, Qt::Key_Tab);
        for (int turn = 0; turn < 3; ++turn)
            QApplication::processEvents();
        if (deleted) {
            EXPECT_EQ(told, QStringList{"end 1,1 closed"});
            EXPECT_FALSE(EditorOpen());
        } else {
            EXPECT_EQ(told, (QStringList{"end 1,1 closed", "begin 1,2"}));
            EXPECT_TRUE(EditorOpen());
            grid.EndEditing();
        }
    }
    EXPECT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(grid.GetItemText(1, 0), QStringLiteral("c"));
}

TEST_F(GridNotices, BorderDragReportsPositionInTenthsOfMillimetre)
{
    CGridMgr mgr;
    mgr.SetGridCtrl(&grid);
    grid.SetGridMgr(&mgr);
    mgr.SetGridStyle(1);
    grid.SetMapMode(MM_LOMETRIC);
    grid.SetColumnWidth(0, 254);
    const int dpi = grid.logicalDpiX();
    const QRect cell = Main()->visualRect(Main()->model()->index(2, 0));
    const QPoint border(cell.right() + 1, cell.center().y());
    QTest::mousePress(Main()->viewport(), Qt::LeftButton, {}, border);
    QMouseEvent move(QEvent::MouseMove, QPointF(border + QPoint(dpi, 0)), Main()->viewport()->mapToGlobal(QPointF(border + QPoint(dpi, 0))),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Main()->viewport(), &move);
    QTest::mouseRelease(Main()->viewport(), Qt::LeftButton, {}, border + QPoint(dpi, 0));
    ASSERT_EQ(Codes(), (std::vector<int>{GVN_BORDERDRAGGING, GVN_BORDERDRAGEND}));
    EXPECT_NEAR(grid.GetColumnWidth(0), 508, 2);
    EXPECT_TRUE(grid.GetGridChanged());
}

} // namespace
