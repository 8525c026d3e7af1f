// One appointment seen from two workstations through their booking windows
// "预约排班". The first draws it on its chart for a patient it made without a
// visit, moves it on the chart, confirms it in its grid and deletes it; the
// second sees each change in its own grid and registers the patient, which
// marks the appointment arrived in both grids. While the first desk has the
// appointment open in its booking dialog the second moves it on its chart:
// the first desk's save is refused and the second desk's move stays. Each
// desk tells the other when it has seen what it waited for.
#include "appointmentpatient.h"
#include "clinicdata.h"
#include "driver.h"
#include "sqlquote.h"
#include "stepparts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace {

const QString kName = QStringLiteral("钱约会");
const QString kMobile = QStringLiteral("13700000043");
const QString kWindow = QStringLiteral("预约排班");
const QString kDialog = QStringLiteral("患者预约");
const QString kRevisit = QStringLiteral("复诊挂号");
const int kConfirmColumn = 0, kArrivedColumn = 1, kTimeColumn = 2, kNameColumn = 3;

QWidget *Window(CDriver &d)
{
    QWidget *window = d.findView(kWindow);
    if (!window)
        throw StepFailed(QStringLiteral("the window ") + kWindow + QStringLiteral(" is not open"));
    return window;
}

// The list view itself: at a branch it shares its frame with the
// missed-appointments panel, which has a "挂号" of its own.
QWidget *List(CDriver &d)
{
    QWidget *window = Window(d);
    if (window->inherits("CFormBookingList"))
        return window;
    for (QWidget *child : window->findChildren<QWidget *>())
        if (child->inherits("CFormBookingList"))
            return child;
    throw StepFailed(QStringLiteral("the window shows no appointment list"));
}

QWidget *Grid(CDriver &d)
{
    return d.child<QWidget>(Window(d), "bookings");
}

// The grid's table view: the texts it shows (a ticked box as "√") and where.
QAbstractItemView *View(QWidget *grid)
{
    for (QAbstractItemView *view : grid->findChildren<QAbstractItemView *>())
        if (view->isVisible() && view->model())
            return view;
    throw StepFailed(QStringLiteral("the grid shows no table"));
}

QString CellText(QWidget *grid, int row, int column)
{
    QAbstractItemView *view = View(grid);
    return view->model()->index(row, column).data().toString();
}

// The row of the patient's appointment; -1 when none.
int Row(CDriver &d)
{
    QWidget *grid = Grid(d);
    for (int row = 1; row < CDriver::rowCount(grid); ++row) {
        if (CDriver::rowTexts(grid, row).value(kNameColumn) == kName) {
            QStringList shown;
            for (int column = 0; column <= kNameColumn; ++column)
                shown << CellText(grid, row, column);
            d.note(shown.join(QLatin1Char('|')));
            return row;
        }
    }
    d.note(QStringLiteral("no row of ") + kName);
    return -1;
}

bool RowShows(CDriver &d, int column, const QString &text)
{
    const int row = Row(d);
    return row > 0 && CellText(Grid(d), row, column).contains(text);
}

QString Slot(const QTime &begin)
{
    return QStringLiteral(" %1-%2").arg(begin.toString(QStringLiteral("HH:mm")),
                                        begin.addSecs(30 * 60).toString(QStringLiteral("HH:mm")));
}

// Mouse events are posted: a release or a double click may open a modal dialog.
void PostMouse(QWidget *target, QEvent::Type type, const QPoint &at, Qt::MouseButtons held)
{
    const QPointF local(at), global(target->mapToGlobal(at));
    QCoreApplication::postEvent(target, new QMouseEvent(type, local, global, Qt::LeftButton, held, Qt::NoModifier));
}

QAbstractScrollArea *Chart(CDriver &d)
{
    for (auto *area : Window(d)->findChildren<QAbstractScrollArea *>())
        if (area->inherits("CLurovin") && area->isVisible())
            return area;
    throw StepFailed(QStringLiteral("the window shows no chart"));
}

// Where the chart shows that time of today in the doctor's row; (-1, -1) when it does not.
QPoint PointAt(CDriver &d, const QTime &time)
{
    const QString doctor = d.sqlValue(QStringLiteral("SELECT id FROM worker WHERE name = %1").arg(SqlQuote(Text(kDoctorName))), "id");
    QPoint at(-1, -1);
    QMetaObject::invokeMethod(Chart(d), "PointAt", Q_RETURN_ARG(QPoint, at), Q_ARG(QString, doctor),
                              Q_ARG(QDate, QDate::currentDate()), Q_ARG(QTime, time));
    return at;
}

QPoint ChartPoint(CDriver &d, const QTime &time)
{
    const QPoint at = PointAt(d, time);
    if (at.x() < 0)
        throw StepFailed(QStringLiteral("the chart does not show %1 of %2").arg(time.toString(QStringLiteral("HH:mm")), Text(kDoctorName)));
    return at;
}

// The first half hour of the day whose hour the chart shows whole.
QTime FirstShownHalfHour(CDriver &d)
{
    for (QTime time(0, 0); time < QTime(23, 0); time = time.addSecs(30 * 60)) {
        if (PointAt(d, time).x() >= 0 && PointAt(d, time.addSecs(60 * 60)).x() >= 0)
            return time;
    }
    throw StepFailed(QStringLiteral("the chart shows no whole hour of today"));
}

QTime Booked(CDriver &d)
{
    return QTime::fromString(d.recall(QStringLiteral("booked at")), QStringLiteral("HH:mm"));
}

// Clicks a cell of the grid where its table shows it (posted).
void ClickCell(CDriver &d, int row, int column)
{
    if (row < 0)
        throw StepFailed(QStringLiteral("no row of ") + kName);
    QAbstractItemView *view = View(Grid(d));
    const QPoint at = view->visualRect(view->model()->index(row, column)).center();
    PostMouse(view->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton);
    PostMouse(view->viewport(), QEvent::MouseButtonRelease, at, Qt::NoButton);
}

// Scrolls the chart until both times of today show: each desk's chart
// opens scrolled where its own start left it.
void ShowTimes(CDriver &d, const QTime &first, const QTime &last)
{
    QScrollBar *bar = Chart(d)->horizontalScrollBar();
    const auto shown = [&] { return PointAt(d, first).x() >= 0 && PointAt(d, last).x() >= 0; };
    const int start = bar->value();
    for (int value = bar->minimum(); !shown() && value <= bar->maximum(); value += qMax(1, bar->singleStep()))
        bar->setValue(value);
    if (!shown())
        bar->setValue(start);
}

// Drags the block held at its middle by the given minutes (posted).
void DragBlock(CDriver &d, const QTime &begin, int minutes)
{
    ShowTimes(d, begin, begin.addSecs((30 + minutes) * 60));
    QWidget *viewport = Chart(d)->viewport();
    const QPoint from = ChartPoint(d, begin.addSecs(15 * 60)), to = ChartPoint(d, begin.addSecs((15 + minutes) * 60));
    PostMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton);
    PostMouse(viewport, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    PostMouse(viewport, QEvent::MouseMove, to, Qt::LeftButton);
    PostMouse(viewport, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

QString StoredBegin(CDriver &d)
{
    return d.sqlValue(QStringLiteral("SELECT b.begin FROM booking b JOIN patient p ON p.id = b.patient WHERE p.name = %1")
                          .arg(SqlQuote(kName)),
                      "begin");
}

void OpenWindow(Step &s)
{
    OpenFromMenu(s, QStringLiteral("常用功能"), kWindow);
    s.waitFor(QStringLiteral("the window ") + kWindow, [](CDriver &d) { return d.findView(kWindow); });
}

// ---- the first desk --------------------------------------------------------

const StepRegistrar makePatient("bookingdesks: make 钱约会 without a visit", [](Step &s) {
    MakeAppointmentPatient(s, {kName, QStringLiteral("女"), kMobile, QStringLiteral("S0043"), false});
    OpenWindow(s);
    TellOtherDesk(s, QStringLiteral("patient"));
});

const StepRegistrar draw("bookingdesks: draw the appointment of 钱约会 on the chart", [](Step &s) {
    AwaitOtherDesk(s, QStringLiteral("window"));
    s.act([](CDriver &d) {
        const QTime booked = FirstShownHalfHour(d);
        d.remember(QStringLiteral("booked at"), booked.toString(QStringLiteral("HH:mm")));
        PostMouse(Chart(d)->viewport(), QEvent::MouseButtonDblClick, ChartPoint(d, booked), Qt::LeftButton);
    });
    s.waitFor(QStringLiteral("the dialog ") + kDialog, [](CDriver &d) {
        if (d.messageBox())
            d.confirmBox(QStringLiteral("无效时间"));
        return d.findWindow(kDialog);
    });
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(kDialog);
        const QString shown = d.child<QLineEdit>(dialog, "name")->text();
        if (shown != kName)
            throw StepFailed(QStringLiteral("the dialog books \"%1\", not the current patient").arg(shown));
        d.clickLater(d.button(dialog, QStringLiteral("确定")));
    });
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the booking was refused: ") + CDriver::boxText(box));
        return !d.findWindow(kDialog);
    });
    s.waitFor(kName + QStringLiteral(" in the grid at the time drawn"),
              [](CDriver &d) { return RowShows(d, kTimeColumn, Slot(Booked(d))); });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("bookingdesks-drawn")); });
});

const StepRegistrar move("bookingdesks: move the appointment half an hour on the chart", [](Step &s) {
    AwaitOtherDesk(s, QStringLiteral("booked"));
    // Held in the block's middle, let go half an hour later.
    s.act([](CDriver &d) { DragBlock(d, Booked(d), 30); });
    s.waitFor(kName + QStringLiteral(" half an hour later in the grid"), [](CDriver &d) {
        if (d.messageBox())
            d.confirmBox(QStringLiteral("的确要对当前预约做上述修改吗"));
        return RowShows(d, kTimeColumn, Slot(Booked(d).addSecs(30 * 60)));
    });
});

const StepRegistrar keepOthersMove("bookingdesks: save the open dialog after the other desk moved the appointment", [](Step &s) {
    s.act([](CDriver &d) {
        PostMouse(Chart(d)->viewport(), QEvent::MouseButtonDblClick, ChartPoint(d, Booked(d).addSecs(45 * 60)), Qt::LeftButton);
    });
    s.waitFor(QStringLiteral("the dialog ") + kDialog + QStringLiteral(" of the appointment"), [](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("unexpected box: ") + CDriver::boxText(box));
        return d.findWindow(kDialog);
    });
    TellOtherDesk(s, QStringLiteral("dialog open"));
    AwaitOtherDesk(s, QStringLiteral("moved again"));
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(kDialog);
        d.typeKeys(d.child<QPlainTextEdit>(dialog, "note"), QStringLiteral("带片子"));
        d.clickLater(d.button(dialog, QStringLiteral("确定")));
    });
    s.waitFor(QStringLiteral("the save refused as changed at another desk"), [](CDriver &d) {
        QMessageBox *box = d.messageBox();
        if (!box && !d.findWindow(kDialog))
            throw StepFailed(QStringLiteral("the dialog closed without a word; stored: ")
                             + d.sqlValue(QStringLiteral("SELECT CONCAT(begin,'|',note,'|',time_mark) AS v FROM booking"), "v"));
        return box && d.confirmBox(QStringLiteral("该记录已被其他工作站修改或删除"));
    });
    s.waitFor(QStringLiteral("the dialog to close with the other desk's move stored"), [](CDriver &d) {
        if (d.messageBox() || d.findWindow(kDialog))
            return false;
        const QString expected = QDateTime(QDate::currentDate(), Booked(d).addSecs(60 * 60)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        d.note(StoredBegin(d));
        return StoredBegin(d) == expected;
    });
    s.waitFor(kName + QStringLiteral(" an hour later in the grid"),
              [](CDriver &d) { return RowShows(d, kTimeColumn, Slot(Booked(d).addSecs(60 * 60))); });
});

const StepRegistrar confirm("bookingdesks: confirm the appointment in the grid", [](Step &s) {
    AwaitOtherDesk(s, QStringLiteral("moved"));
    s.act([](CDriver &d) {
        ClickCell(d, Row(d), kConfirmColumn);
    });
    s.waitFor(QStringLiteral("the box ticked and stored"), [](CDriver &d) {
        return RowShows(d, kConfirmColumn, QStringLiteral("√"))
            && d.sqlValue(QStringLiteral("SELECT b.confirmed FROM booking b JOIN patient p ON p.id = b.patient "
                                         "WHERE p.name = %1").arg(SqlQuote(kName)), "confirmed") == QStringLiteral("1");
    });
});

const StepRegistrar arrivedHere("bookingdesks: see 钱约会 arrive in the grid", [](Step &s) {
    AwaitOtherDesk(s, QStringLiteral("registered"));
    s.waitFor(QStringLiteral("the row marked arrived"), [](CDriver &d) { return RowShows(d, kArrivedColumn, QStringLiteral("√")); });
});

const StepRegistrar remove("bookingdesks: delete the appointment in the grid", [](Step &s) {
    s.act([](CDriver &d) {
        ClickCell(d, Row(d), kNameColumn);
    });
    s.waitFor(QStringLiteral("the row chosen"), [](CDriver &d) { return CDriver::focusRow(Grid(d)) == Row(d); });
    s.act([](CDriver &d) { d.clickLater(d.button(List(d), QStringLiteral("删除预约"))); });
    s.waitFor(QStringLiteral("the question whether to delete"),
              [](CDriver &d) { return d.confirmBox(QStringLiteral("确实要删除预约")); });
    s.waitFor(QStringLiteral("the row to go"), [](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the deletion failed: ") + CDriver::boxText(box));
        return Row(d) < 0;
    });
});

// ---- the second desk -------------------------------------------------------

const StepRegistrar openWindow("bookingdesks: open 预约排班 once the other desk made the patient", [](Step &s) {
    AwaitOtherDesk(s, QStringLiteral("patient"));
    OpenWindow(s);
    TellOtherDesk(s, QStringLiteral("window"));
});

void SeeAndTell(Step &s, const QString &what, std::function<bool(CDriver &)> seen, const QString &told)
{
    s.within(120).waitFor(what, [seen](CDriver &d) { return Row(d) > 0 && seen(d); });
    TellOtherDesk(s, told);
}

QString TimeShown(CDriver &d)
{
    return CellText(Grid(d), Row(d), kTimeColumn);
}

// The first desk draws where its chart has room: the time seen first is
// remembered, and the move is seen as the slot half an hour later.
const StepRegistrar seeBooked("bookingdesks: see the appointment booked at the other desk", [](Step &s) {
    SeeAndTell(s, kName + QStringLiteral(" booked for half an hour"), [](CDriver &d) {
        const QString time = TimeShown(d);
        const QTime begin = QTime::fromString(time.mid(11, 5), QStringLiteral("HH:mm"));
        if (!begin.isValid() || !time.contains(Slot(begin)))
            return false;
        d.remember(QStringLiteral("booked at"), begin.toString(QStringLiteral("HH:mm")));
        return true;
    }, QStringLiteral("booked"));
});
const StepRegistrar seeMoved("bookingdesks: see the appointment moved at the other desk", [](Step &s) {
    SeeAndTell(s, kName + QStringLiteral(" half an hour later"),
               [](CDriver &d) { return TimeShown(d).contains(Slot(Booked(d).addSecs(30 * 60))); }, QStringLiteral("moved"));
});
const StepRegistrar moveWhileOpen("bookingdesks: move the appointment while the other desk has it open", [](Step &s) {
    AwaitOtherDesk(s, QStringLiteral("dialog open"));
    // This desk's window opened beside others: given the room to show the
    // block and where it goes before the drag.
    s.act([](CDriver &d) {
        QWidget *window = Window(d);
        if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
            sub->showMaximized();
        window->window()->resize(1600, 900);
    });
    s.waitFor(QStringLiteral("the chart widened"), [](CDriver &d) { return Chart(d)->viewport()->width() >= 800; });
    // The time mark, kept in whole seconds, is what tells the other desk's
    // dialog of this move: a move within the second of its load leaves the
    // mark as loaded, and the other desk's note is then rightly saved beside it.
    s.waitFor(QStringLiteral("a second after the other desk's move"), [](CDriver &d) {
        const QString mark = d.sqlValue(QStringLiteral("SELECT b.time_mark FROM booking b JOIN patient p ON p.id = b.patient "
                                                       "WHERE p.name = %1").arg(SqlQuote(kName)), "time_mark");
        return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) > mark;
    });
    s.act([](CDriver &d) { DragBlock(d, Booked(d).addSecs(30 * 60), 30); });
    s.waitFor(kName + QStringLiteral(" an hour after the first booking"), [](CDriver &d) {
        if (d.messageBox())
            d.confirmBox(QStringLiteral("的确要对当前预约做上述修改吗"));
        return RowShows(d, kTimeColumn, Slot(Booked(d).addSecs(60 * 60)));
    });
    TellOtherDesk(s, QStringLiteral("moved again"));
});
const StepRegistrar seeConfirmed("bookingdesks: see the appointment confirmed at the other desk", [](Step &s) {
    SeeAndTell(s, kName + QStringLiteral(" confirmed"),
               [](CDriver &d) { return CellText(Grid(d), Row(d), kConfirmColumn) == QStringLiteral("√"); },
               QStringLiteral("confirmed"));
});

const StepRegistrar registerHere("bookingdesks: register 钱约会 from the grid and see him arrive", [](Step &s) {
    s.act([](CDriver &d) { ClickCell(d, Row(d), kNameColumn); });
    s.waitFor(QStringLiteral("the row chosen"), [](CDriver &d) { return CDriver::focusRow(Grid(d)) == Row(d); });
    s.act([](CDriver &d) { d.clickLater(d.button(List(d), QStringLiteral("挂号"))); });
    s.waitFor(QStringLiteral("the dialog ") + kRevisit, [](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the registration was refused: ") + CDriver::boxText(box));
        return d.findWindow(kRevisit);
    });
    s.act([](CDriver &d) { d.clickLater(d.child<QWidget>(d.window(kRevisit), "confirm")); });
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) { return !d.findWindow(kRevisit); });
    s.waitFor(QStringLiteral("the row marked arrived"), [](CDriver &d) { return RowShows(d, kArrivedColumn, QStringLiteral("√")); });
    TellOtherDesk(s, QStringLiteral("registered"));
});

const StepRegistrar seeDeleted("bookingdesks: see the appointment deleted at the other desk", [](Step &s) {
    s.within(120).waitFor(QStringLiteral("the row of ") + kName + QStringLiteral(" to go"), [](CDriver &d) { return Row(d) < 0; });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("bookingdesks-second")); });
});

} // namespace
