// The appointment list form "预约编排" walked further: an appointment of
// the current patient booked, moved to another day and deleted; a temporary
// patient booked and registered. And the dialogs of the booking window
// "预约排班": a new item type shows as a tab of its chart, a doctor's duty
// schedule shades his row, "查询" lists every appointment and a doctor's
// name opens his week.
#include "bookingformhands.h"
#include "clinicdata.h"
#include "driver.h"
#include "gridhands.h"
#include "sqlquote.h"
#include "stepparts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QColorDialog>
#include <QDate>
#include <QDialogButtonBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The prefix keeps these names apart from kForm and kBookingWindow of the neighbouring steps: in a
// unity build, anonymous namespaces of files merged into one unit are the same namespace, and
// equal names would clash.
const QString kFormWalkForm = QStringLiteral("预约编排");
const QString kFormWalkWindow = QStringLiteral("预约排班");
// The temporary patient of the walk, registered from his appointment.
const QString kTemporary = QStringLiteral("赵临时");
// The new item type and the colour its tab is painted in.
const QString kItemType = QStringLiteral("种植复查");
// Compared pixel by pixel in PixelsOf and typed into the colour dialog as its name(), "#17a18d",
// so both uses follow from this one value.
const QColor kItemColour(23, 161, 141);
// The checker of blocked time on the chart.
const QColor kBlocked(70, 70, 70);

// Presses on one cell and drags the selection to another, as a user marks a range.
void DragCells(QWidget *grid, int row, int col, int toRow, int toCol)
{
    // Both positions are used in the viewport of the first cell's view, so the two cells have to
    // be painted by the same view.
    QPoint from;
    QPoint to;
    QAbstractItemView *view = ShownCellView(grid, row, col, from);
    ShownCellView(grid, toRow, toCol, to);
    QWidget *port = view->viewport();
    QTest::mousePress(port, Qt::LeftButton, {}, from);
    // Built by hand so that buttons() holds the left button: an item view extends the selection on
    // a move only while it sees that button held. button() itself is NoButton, as Qt has it for
    // moves.
    QMouseEvent move(QEvent::MouseMove, to, port->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &move);
    QTest::mouseRelease(port, Qt::LeftButton, {}, to);
}

// The colour a cell is painted in, seen right of its left-aligned text; the
// selection is moved to an empty corner cell first, as it paints over.
QColor CellColour(QWidget *grid, int row, int col)
{
    // A cell whose colour is asked for must not be this corner cell itself. Callers that need
    // their own cell selected afterwards have to click it again.
    ClickShownCell(grid, 2, 7);
    QPoint at;
    QAbstractItemView *view = ShownCellView(grid, row, col, at);
    // Just the cell's rectangle is grabbed, so the sample below counts from the cell's own top
    // left corner. The position filled in by ShownCellView is not needed here.
    const QImage image = view->viewport()->grab(view->visualRect(view->model()->index(row, col))).toImage();
    // Three pixels in from the right and three down keeps clear of the grid lines and the text: in
    // a cell 80 wide the sample is at x 77. Text that fills the whole width would spoil it.
    return image.pixelColor(image.width() - 3, 3);
}

// The grid is looked up anew on each call instead of being kept between steps, so no step holds a
// pointer to a widget that has since been replaced.
QWidget *FormGrid(CDriver &d)
{
    const QList<QWidget *> grids = d.grids(d.findView(kFormWalkForm));
    if (grids.isEmpty())
        throw StepFailed(QStringLiteral("the form shows no week grid"));
    return grids.first();
}

// value() yields an empty string when the row has fewer columns, so a short row reads as an empty
// cell and not as an index out of range.
QString CellText(CDriver &d, int row, int col)
{
    return CDriver::rowTexts(FormGrid(d), row).value(col);
}

// The view can be there before its grid has rows, so the opening ends only when the grid holds
// more than eight. Clicking a slot earlier could miss its row.
void OpenForm(Step &s)
{
    OpenFromMenu(s, QStringLiteral("常用功能"), kFormWalkForm);
    s.waitFor(QStringLiteral("the view ") + kFormWalkForm, [](CDriver &d) { return d.findView(kFormWalkForm); });
    s.waitFor(QStringLiteral("the week grid"), [](CDriver &d) {
        const QList<QWidget *> grids = d.grids(d.findView(kFormWalkForm));
        return !grids.isEmpty() && CDriver::rowCount(grids.first()) > 8;
    });
}

// Opens the form on 李医生's week, picks the empty slot and 李医生 (after the
// slot: an empty slot offers the patient's last doctor) and books through the button.
void BookSlot(Step &s, int row, int col, const QString &button)
{
    // Rows and columns are those of the grid with its headings: 11 o'clock is row 6 and the slots
    // are an hour long, so 9 o'clock is row 4 and 2 o'clock row 9. Wednesday is column 3, which
    // makes Monday column 1.
    OpenForm(s);
    // Captured by value, so the action keeps its own copy of the cell and the button's text
    // whenever it runs.
    s.act([=](CDriver &d) {
        QWidget *form = d.findView(kFormWalkForm);
        ShowDoctorsWeek(d, form, Text(kDoctorName));
        ClickShownCell(FormGrid(d), row, col);
        d.choose(d.child<QWidget>(form, "doctor"), Text(kDoctorName));
        // The click is left for later because this button may open a dialog, as 临时患者预约 does; the
        // following steps have to go on while that dialog is up.
        d.clickLater(d.button(form, button));
    });
}

// Waits until the cell's text holds (or, with present false, lacks) the name.
void WaitForCell(Step &s, int row, int col, const QString &name, bool present)
{
    s.waitFor(QStringLiteral("cell %1,%2 %3 %4").arg(row).arg(col).arg(present ? "to name" : "not to name", name),
              [=](CDriver &d) {
                  // The text is read again on each try, and the last one noted tells what the cell
                  // held if the wait fails.
                  const QString text = CellText(d, row, col);
                  d.note(QStringLiteral("the cell shows \"%1\"").arg(text));
                  // One comparison serves both directions: with present true the name has to be
                  // found, with present false an empty cell gives false == false and the wait
                  // ends.
                  return text.contains(name) == present;
              });
}

// Answers the question of the message box shown with Yes.
void AnswerYes(Step &s, const QString &question)
{
    // The condition also does the answering. It returns true right after ordering the click, so
    // the click is ordered once; until a box appears it returns false and is tried again.
    s.waitFor(QStringLiteral("the question ") + question, [question](CDriver &d) {
        QMessageBox *box = d.messageBox();
        d.note(CDriver::boxText(box));
        if (!box)
            return false;
        // Another question must not be confirmed unread, so a box with a different text fails the
        // step before Yes is pressed.
        if (!CDriver::boxText(box).contains(question))
            throw StepFailed(QStringLiteral("the box says: ") + CDriver::boxText(box));
        d.clickLater(box->button(QMessageBox::Yes));
        return true;
    });
}

// Needs the patient's 9 o'clock appointment on the first day shown, booked by the step in
// bookingformsteps.cpp: the query after the move measures the days from it. That appointment is
// left in place, and the search step below relies on it.
const StepRegistrar moveAndDelete("book, move and delete an appointment of the current patient in 预约编排", [](Step &s) {
    const QString name = Shown(kPatients[1].name);
    // Wednesday's 11 o'clock slot (with the 1-hour rows the form starts with).
    BookSlot(s, 6, 3, QStringLiteral("保 存"));
    WaitForCell(s, 6, 3, name, true);
    s.act([name](CDriver &d) {
        // The id is taken before the move, so that the later query can tell a moved record from
        // one deleted and stored anew. SUBSTR counts from 1: in "2024-05-08 11:00:00" the five
        // characters from 12 on are "11:00".
        d.remember(QStringLiteral("moved appointment"),
                   d.sqlValue(QStringLiteral("SELECT b.id FROM booking b JOIN patient p ON p.id = b.patient "
                                             "WHERE p.name = %1 AND SUBSTR(b.begin, 12, 5) = '11:00'")
                                  .arg(SqlQuote(name)),
                              "id"));
        // An empty id would make the later queries match nothing, and the deletion check would
        // then pass without having tested anything.
        if (d.recall(QStringLiteral("moved appointment")).isEmpty())
            throw StepFailed(QStringLiteral("no appointment of hers at 11:00 is stored"));
        // From her cell to Thursday, two slots long: the form moves her appointment there.
        DragCells(FormGrid(d), 6, 3, 7, 4);
        d.clickLater(d.button(d.findView(kFormWalkForm), QStringLiteral("保 存")));
    });
    // All three cells are awaited: the two new ones show the length of two slots, and the old one
    // losing the name shows a move and not a copy.
    WaitForCell(s, 6, 4, name, true);
    WaitForCell(s, 7, 4, name, true);
    WaitForCell(s, 6, 3, name, false);
    s.act([](CDriver &d) {
        // Stored under the same id on the fourth day shown (her first appointment
        // is on the first), from 11 o'clock for two hours.
        const QString moved = d.sqlValue(
            QStringLiteral("SELECT CONCAT(DATEDIFF(m.date, f.date), '|', SUBSTR(m.begin, 12, 5), '-', SUBSTR(m.end, 12, 5), "
                           "'|', m.date = SUBSTR(m.begin, 1, 10)) AS moved FROM booking m JOIN booking f "
                           "ON f.patient = m.patient AND SUBSTR(f.begin, 12, 5) = '09:00' WHERE m.id = %1")
                .arg(SqlQuote(d.recall(QStringLiteral("moved appointment")))),
            "moved");
        // Thursday is three days after Monday, hence 3; rows 6 and 7 cover 11:00 to 13:00; the
        // last 1 is the SQL comparison being true, so the date column has moved along with the
        // begin time.
        if (moved != QStringLiteral("3|11:00-13:00|1"))
            throw StepFailed(QStringLiteral("the moved appointment is stored as %1 (days after the first|times|date of its begin)").arg(moved));
        d.screenshot(QStringLiteral("clinic-day-booking-form-moved"));
        // The upper of her two cells is selected again, so that the deletion acts on a single
        // plain selection and not on the range dragged before. Both cells have to be empty
        // afterwards.
        ClickShownCell(FormGrid(d), 6, 4);
        d.clickLater(d.button(d.findView(kFormWalkForm), QStringLiteral("删  除")));
    });
    AnswerYes(s, QStringLiteral("确定要删除预约记录？"));
    WaitForCell(s, 6, 4, name, false);
    WaitForCell(s, 7, 4, name, false);
    s.act([](CDriver &d) {
        const QString id = d.recall(QStringLiteral("moved appointment"));
        // The grid losing the name does not prove that the record is gone, so the table is asked
        // too. A count starts with the digit 0 only when it is zero.
        if (!d.sqlValue(QStringLiteral("SELECT COUNT(*) AS n FROM booking WHERE id = %1").arg(SqlQuote(id)), "n").startsWith(QLatin1Char('0')))
            throw StepFailed(QStringLiteral("the deleted appointment is still stored"));
    });
});

// Follows one appointment from booking without a patient record to registration: the cell's colour
// is checked before and after, and the name typed at booking has to reach the registration dialog.
// The search step below expects this appointment to stay stored.
const StepRegistrar temporary("book and register the temporary patient 赵临时 in 预约编排", [](Step &s) {
    // Tuesday's 2 o'clock slot.
    BookSlot(s, 9, 2, QStringLiteral("临时患者预约"));
    // The title is compared as well, since some other modal dialog, such as a message box, would
    // otherwise be taken for this one.
    s.waitFor(QStringLiteral("the dialog 临时患者预约"), [](CDriver &d) {
        QWidget *dialog = d.modal();
        return dialog && dialog->windowTitle() == QStringLiteral("临时患者预约");
    });
    s.act([](CDriver &d) {
        QWidget *dialog = d.modal();
        d.type(d.child<QLineEdit>(dialog, "name"), kTemporary);
        d.typeKeys(d.child<QPlainTextEdit>(dialog, "note"), QStringLiteral("初诊咨询"));
        d.screenshot(QStringLiteral("clinic-day-temporary-patient"), dialog);
        d.clickLater(d.button(dialog, QStringLiteral("确定")));
    });
    WaitForCell(s, 9, 2, kTemporary, true);
    s.act([](CDriver &d) {
        // Exact colours can be compared here because CellColour first moves the selection, and its
        // highlight, off the cell.
        const QColor colour = CellColour(FormGrid(d), 9, 2);
        if (colour != QColor(88, 145, 250))
            throw StepFailed(QStringLiteral("a temporary appointment is painted %1").arg(colour.name()));
        // CellColour has left the selection on the corner cell, so the appointment has to be
        // selected again before 挂 号 is pressed.
        ClickShownCell(FormGrid(d), 9, 2);
        d.clickLater(d.button(d.findView(kFormWalkForm), QStringLiteral("挂 号")));
    });
    s.waitFor(QStringLiteral("the new-patient dialog"), [](CDriver &d) { return d.findWindow(QStringLiteral("新增患者")); });
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(QStringLiteral("新增患者"));
        const QString name = d.child<QLineEdit>(dialog, "name")->text();
        // The name has to be filled in from the appointment. Typing it here would hide a
        // registration that had lost its link to the booked name.
        if (name != kTemporary)
            throw StepFailed(QStringLiteral("the registration starts with the name \"%1\"").arg(name));
        auto *number = d.child<QLineEdit>(dialog, "recordNumber");
        // A record number the dialog has already offered is kept; one is typed only when the field
        // is blank.
        if (number->text().trimmed().isEmpty())
            d.type(number, QStringLiteral("S0004"));
        d.type(d.child<QWidget>(dialog, "sex"), QStringLiteral("男"));
        d.type(d.child<QLineEdit>(dialog, "mobile"), QStringLiteral("13700000004"));
        d.type(d.child<QLineEdit>(dialog, "address"), QStringLiteral("丰台区四号"));
        d.screenshot(QStringLiteral("clinic-day-temporary-registration"), dialog);
        d.clickLater(d.child<QWidget>(dialog, "confirm"));
    });
    // The form behind is used next, so the dialog has to be gone first.
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) { return !d.findWindow(QStringLiteral("新增患者")); });
    s.act([](CDriver &d) {
        // The week read anew from the stored appointments.
        d.click(d.button(d.findView(kFormWalkForm), QStringLiteral("下一周")));
        d.click(d.button(d.findView(kFormWalkForm), QStringLiteral("上一周")));
    });
    s.waitFor(QStringLiteral("the appointment marked arrived"), [](CDriver &d) {
        // Both have to hold in the same try: the green in place of the blue checked earlier, and
        // the cell's text being exactly the name, with nothing added. Each try moves the selection
        // to the corner again.
        const QColor colour = CellColour(FormGrid(d), 9, 2);
        d.note(QStringLiteral("\"%1\" in %2").arg(CellText(d, 9, 2), colour.name()));
        return colour == QColor(88, 250, 100) && CellText(d, 9, 2) == kTemporary;
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-booking-form-registered")); });
});

// ---- the booking window's chart -------------------------------------------

void FormWalkOpenWindow(Step &s)
{
    OpenFromMenu(s, QStringLiteral("常用功能"), kFormWalkWindow);
    s.waitFor(QStringLiteral("the window ") + kFormWalkWindow, [](CDriver &d) { return d.findView(kFormWalkWindow); });
}

// The chart is found by its class name, which needs no header of it. The result is never null, as
// a missing or hidden chart throws, so callers use it without a check.
QAbstractScrollArea *FormWalkChart(CDriver &d)
{
    QWidget *view = d.findView(kFormWalkWindow);
    if (view)
        for (QAbstractScrollArea *area : view->findChildren<QAbstractScrollArea *>())
            if (area->inherits("CLurovin") && area->isVisible())
                return area;
    throw StepFailed(QStringLiteral("the window shows no appointment chart"));
}

// The pixels of the chart as shown now that have the colour.
int PixelsOf(CDriver &d, const QColor &colour)
{
    // Only what the viewport shows is counted. Two counts can be compared only if the bar and the
    // scroll position stayed the same between them.
    const QImage image = FormWalkChart(d)->viewport()->grab().toImage();
    // The mask drops the alpha byte on both sides, so only red, green and blue are compared.
    // Blended edge pixels of another shade do not count.
    const QRgb wanted = colour.rgb() & 0xffffff;
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xffffff) == wanted;
    return count;
}

// The click runs from the event loop after the calling condition has returned. Made directly, it
// would not return while a modal dialog it opened was running its own loop, and the scenario would
// stand still.
void ClickLaterAt(QWidget *widget, const QPoint &at)
{
    QTimer::singleShot(0, widget, [w = QPointer<QWidget>(widget), at] {
        if (w)
            QTest::mouseClick(w, Qt::LeftButton, {}, at);
    });
}

// The bar between the chart and the list of today's missed appointments,
// dragged as a user drags it to x of the splitter (its right edge when x < 0);
// returns where it was. The list is as wide as
// its heading needs (a busy day's count among it), which can leave a narrow
// window's chart no room for its tabs: dragged to the right edge it goes
// aside, and comes back when the bar is dragged back.
int DragChartBar(CDriver &d, int x)
{
    // Climbs from the chart to the nearest splitter around it; without one the climb ends at null
    // and the check below throws.
    QWidget *frame = FormWalkChart(d);
    while (frame && !qobject_cast<QSplitter *>(frame))
        frame = frame->parentWidget();
    auto *splitter = qobject_cast<QSplitter *>(frame);
    if (!splitter || splitter->count() < 2)
        throw StepFailed(QStringLiteral("the chart has no bar beside it"));
    // Handle 1 lies between the first and the second widget; Qt keeps handle 0 hidden at the left
    // edge.
    QSplitterHandle *bar = splitter->handle(1);
    const int from = bar->geometry().center().x();
    // x and from are positions in the splitter, while the mouse positions below are offsets from
    // the grip: for a bar at 700 in a splitter 1000 wide, a negative x gives offsets of 150 and
    // then 300.
    x = x < 0 ? splitter->width() : x;
    const QPoint grip = bar->rect().center();
    QTest::mousePress(bar, Qt::LeftButton, {}, grip);
    QTest::mouseMove(bar, grip + QPoint((x - from) / 2, 0));
    QTest::mouseMove(bar, grip + QPoint(x - from, 0));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, grip + QPoint(x - from, 0));
    return from;
}

// Whether the chart shows some time of today in 李医生's row.
bool DoctorRowShown(CDriver &d)
{
    const QString doctor = d.sqlValue(QStringLiteral("SELECT id FROM worker WHERE name = %1").arg(SqlQuote(Text(kDoctorName))), "id");
    // The last time tried is 23:00. The loop has to stop before midnight, because addSecs wraps
    // round to 00:00 and the condition would then hold for ever.
    for (QTime time(0, 0); time < QTime(23, 30); time = time.addSecs(30 * 60)) {
        QPoint at(-1, -1);
        // Called by name, so PointAt has to stay invokable with exactly these argument types. If
        // the call fails, the point keeps its -1 and the time counts as not shown.
        QMetaObject::invokeMethod(FormWalkChart(d), "PointAt", Q_RETURN_ARG(QPoint, at), Q_ARG(QString, doctor),
                                  Q_ARG(QDate, QDate::currentDate()), Q_ARG(QTime, time));
        if (at.x() >= 0)
            return true;
    }
    return false;
}

// Scrolls the chart down to 李医生's row, as a user does when a busy chain's
// doctors fill the rows above it.
void ShowDoctorRow(CDriver &d)
{
    QScrollBar *bar = FormWalkChart(d)->verticalScrollBar();
    // The present position is tested before any scrolling, so a row already in view leaves the
    // chart where it is. qMax keeps the step at 1 or more, as a step of 0 would never end the
    // loop.
    for (int value = bar->minimum(); !DoctorRowShown(d) && value <= bar->maximum(); value += qMax(1, bar->singleStep()))
        bar->setValue(value);
    if (!DoctorRowShown(d))
        throw StepFailed(QStringLiteral("the chart shows no row of ") + Text(kDoctorName));
}

// Leaves the new type stored, so a second run on the same data would stop at the first check,
// provided the chart shows the type's tab.
const StepRegistrar itemType("add the item type 种植复查 and see its tab on the chart of 预约排班", [](Step &s) {
    FormWalkOpenWindow(s);
    s.act([](CDriver &d) {
        // With no such pixel beforehand, those counted at the end can only come from the new type.
        if (PixelsOf(d, kItemColour) != 0)
            throw StepFailed(QStringLiteral("the chart shows the new colour before the type exists"));
        d.clickLater(d.button(d.findView(kFormWalkWindow), QStringLiteral("预约事项")));
    });
    const QString editor = QStringLiteral("预约事项维护");
    s.waitFor(QStringLiteral("the dialog ") + editor, [editor](CDriver &d) { return d.findWindow(editor); });
    s.act([editor](CDriver &d) {
        QWidget *dialog = d.window(editor);
        d.click(d.button(dialog, QStringLiteral("新增")));
        d.type(d.child<QLineEdit>(dialog, "name"), kItemType);
        d.type(d.child<QLineEdit>(dialog, "tag"), QStringLiteral("zzfc"));
        d.type(d.child<QLineEdit>(dialog, "length"), QStringLiteral("45"));
        d.clickLater(d.child<QWidget>(dialog, "colour"));
    });
    s.waitFor(QStringLiteral("the colour dialog"), [](CDriver &d) { return qobject_cast<QColorDialog *>(d.modal()); });
    s.act([](CDriver &d) {
        auto *colours = qobject_cast<QColorDialog *>(d.modal());
        // The colour typed as the user types it into the dialog's HTML field.
        QLineEdit *html = nullptr;
        // Qt's own colour dialog has its fields as child widgets, and the HTML field is the
        // visible one starting with '#'. A native dialog would have no such child and fail below.
        for (QLineEdit *edit : colours->findChildren<QLineEdit *>())
            if (edit->isVisible() && edit->text().startsWith(QLatin1Char('#')))
                html = edit;
        if (!html)
            throw StepFailed(QStringLiteral("the colour dialog has no HTML field"));
        d.type(html, kItemColour.name());
        // Leaving the field finishes the edit. The check below makes sure that the dialog took the
        // colour before OK hands it on.
        d.key(html, Qt::Key_Tab);
        if (colours->currentColor() != kItemColour)
            throw StepFailed(QStringLiteral("the colour dialog took %1").arg(colours->currentColor().name()));
        auto *buttons = colours->findChild<QDialogButtonBox *>();
        if (!buttons || !buttons->button(QDialogButtonBox::Ok))
            throw StepFailed(QStringLiteral("the colour dialog has no OK button"));
        d.clickLater(buttons->button(QDialogButtonBox::Ok));
    });
    s.waitFor(QStringLiteral("the colour dialog to close"), [](CDriver &d) { return !qobject_cast<QColorDialog *>(d.modal()); });
    s.act([editor](CDriver &d) {
        QWidget *dialog = d.window(editor);
        d.clickLater(d.button(dialog, QStringLiteral("保存")));
    });
    s.waitFor(kItemType + QStringLiteral(" listed"), [editor](CDriver &d) {
        // A box here means a refused save. Reporting its text at once tells more than a wait that
        // runs out.
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the save was refused: ") + CDriver::boxText(box));
        return d.shows(d.window(editor), kItemType);
    });
    s.act([editor](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-item-types"), d.window(editor));
        d.clickLater(d.button(d.window(editor), QStringLiteral("退出")));
    });
    s.waitFor(QStringLiteral("the dialog to close"), [editor](CDriver &d) { return !d.findWindow(editor); });
    // Shared between two actions: the first stores the bar's place, the last drags it back. A
    // plain int captured by value would give each action a copy of its own.
    auto bar = std::make_shared<int>(0);
    s.act([bar](CDriver &d) { *bar = DragChartBar(d, -1); });
    s.waitFor(QStringLiteral("the tab painted on the chart"), [](CDriver &d) {
        // A tab is an area, not a dot, so a handful of matching pixels is not enough to pass.
        const int pixels = PixelsOf(d, kItemColour);
        d.note(QStringLiteral("%1 pixels of the tab colour").arg(pixels));
        return pixels >= 100;
    });
    // Gives the list beside the chart its room back, so that later steps find the window as it
    // was.
    s.act([bar](CDriver &d) { DragChartBar(d, *bar); });
});

// The weekday columns of the weekly schedule, Sunday first.
int TodayColumn()
{
    // Qt counts Monday as 1 and Sunday as 7. The remainder turns Sunday into 0, so Sunday gives
    // column 1, Monday 2 and Saturday 7.
    return QDate::currentDate().dayOfWeek() % 7 + 1;
}

// Works whichever way the doctor's hours stand: the step does the opposite of the present state
// and then expects the chart's shading to shrink or grow to match. The bar stays aside and the
// chart unscrolled until both counts are taken.
const StepRegistrar schedule("mark 李医生's early hours in 排班管理 and see the chart shade them", [](Step &s) {
    FormWalkOpenWindow(s);
    auto before = std::make_shared<int>(0);
    auto working = std::make_shared<bool>(false);
    auto bar = std::make_shared<int>(0);
    s.act([before, bar](CDriver &d) {
        *bar = DragChartBar(d, -1);
        // Comes after the drag and before the count, as both change which part of the chart is
        // visible and so how many blocked pixels there are.
        ShowDoctorRow(d);
        *before = PixelsOf(d, kBlocked);
        d.clickLater(d.button(d.findView(kFormWalkWindow), QStringLiteral("排班管理")));
    });
    const QString editor = QStringLiteral("排班管理");
    s.waitFor(QStringLiteral("the dialog ") + editor, [editor](CDriver &d) { return d.findWindow(editor); });
    s.act([editor](CDriver &d) {
        QWidget *dialog = d.window(editor);
        auto *tabs = dialog->findChild<QTabBar *>();
        if (!tabs)
            throw StepFailed(QStringLiteral("the schedule editor has no tabs"));
        // Index 2 is the third tab, 个人定期, where the doctors are listed.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
        auto *doctors = dialog->findChild<QListWidget *>();
        // Only the exact name counts, so a longer name containing it is not picked. A missing list
        // gives an empty result and fails the same way as a missing doctor.
        const QList<QListWidgetItem *> found = doctors ? doctors->findItems(Text(kDoctorName), Qt::MatchExactly) : QList<QListWidgetItem *>();
        if (found.isEmpty())
            throw StepFailed(QStringLiteral("李医生 is not listed under 个人定期"));
        QTest::mouseClick(doctors->viewport(), Qt::LeftButton, {}, doctors->visualItemRect(found.first()).center());
    });
    s.waitFor(QStringLiteral("one of the duty buttons enabled"), [editor, working](CDriver &d) {
        QWidget *dialog = d.window(editor);
        QAbstractButton *on = d.button(dialog, QStringLiteral("设为上班"));
        QAbstractButton *off = d.button(dialog, QStringLiteral("设为不上班"));
        // Exactly one button enabled means that the editor has settled on the doctor. If 设为上班 is
        // the enabled one, he is off at present and will be marked as working.
        if (on->isEnabled() == off->isEnabled())
            return false;
        *working = on->isEnabled();
        // Today's first two slots: a full-time doctor is marked off, a part-time one on.
        QWidget *grid = d.grids(dialog).value(0);
        if (!grid)
            throw StepFailed(QStringLiteral("the schedule editor shows no grid"));
        // On a Wednesday this is column 4, rows 2 and 3. The drag and the click are done inside
        // the condition, which then returns true, so they happen once.
        DragCells(grid, 2, TodayColumn(), 3, TodayColumn());
        d.click(*working ? on : off);
        return true;
    });
    s.waitFor(QStringLiteral("the slots marked"), [editor, working](CDriver &d) {
        QWidget *grid = d.grids(d.window(editor)).value(0);
        const QString text = grid ? CDriver::rowTexts(grid, 2).value(TodayColumn()) : QString();
        d.note(QStringLiteral("the slot shows \"%1\"").arg(text));
        // Compared as a whole, because 不上班 contains 上班 and a search for the shorter text would
        // accept the opposite mark.
        return text == (*working ? QStringLiteral("上班") : QStringLiteral("不上班"));
    });
    s.act([editor](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-schedule-editor"), d.window(editor));
        // No save button is pressed: the marks are expected to hold when Escape closes the dialog,
        // and the wait on the chart's shading below tests that.
        d.keyLater(d.window(editor), Qt::Key_Escape);
    });
    s.waitFor(QStringLiteral("the dialog to close"), [editor](CDriver &d) { return !d.findWindow(editor); });
    s.waitFor(QStringLiteral("the chart's shading changed"), [before, working](CDriver &d) {
        const int now = PixelsOf(d, kBlocked);
        d.note(QStringLiteral("%1 blocked pixels, %2 before").arg(now).arg(*before));
        // Hours newly worked take blocked pixels away, hours newly off add some; an unchanged
        // count keeps waiting in either case.
        return *working ? now < *before : now > *before;
    });
    s.act([bar](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-booking-window-schedule"));
        DragChartBar(d, *bar);
    });
});

// The name cells of the chart's rows: the blue names below the header line.
QList<QPoint> NameCells(CDriver &d)
{
    // The chart paints its names instead of holding widgets for them, so they are found in its
    // picture. The points are in viewport coordinates, ready for a click.
    QAbstractScrollArea *chart = FormWalkChart(d);
    const QImage image = chart->viewport()->grab().toImage();
    auto black = [&](int x, int y) { return (image.pixel(x, y) & 0xffffff) == 0; };
    int y = 0;
    // The header line is the first pixel row that is black near both edges and in the middle. If
    // there is none, y runs past the image and the list stays empty.
    while (y < image.height() && !(black(1, y) && black(image.width() / 2, y) && black(image.width() - 2, y)))
        ++y;
    QList<QPoint> cells;
    int top = -1;
    int left = image.width();
    int right = 0;
    for (++y; y < image.height(); ++y) {
        bool blue = false;
        for (int x = 0; x < qMin(image.width(), 100); ++x) {
            const QColor c = QColor::fromRgb(image.pixel(x, y));
            // Strong blue with little red and green tells a name from black text and white ground,
            // and still accepts somewhat blended edges of the letters.
            if (c.blue() > 200 && c.red() < 150 && c.green() < 150) {
                blue = true;
                left = qMin(left, x);
                right = qMax(right, x);
            }
        }
        if (blue && top < 0)
            top = y;
        // The first row without blue ends a name: blue from y 40 to 51 and x 10 to 50 gives the
        // point (30, 46). A name cut off by the lower edge has no such row and is left out until
        // the chart is scrolled.
        if (!blue && top >= 0) {
            cells << QPoint((left + right) / 2, (top + y) / 2);
            top = -1;
            left = image.width();
            right = 0;
        }
    }
    return cells;
}

// The names are known only as painted spots, so the right one is found by opening weeks until a
// window with the doctor's name as its title appears.
const StepRegistrar week("open 李医生's week from his name on the chart of 预约排班", [](Step &s) {
    FormWalkOpenWindow(s);
    auto bar = std::make_shared<int>(0);
    s.act([bar](CDriver &d) { *bar = DragChartBar(d, -1); });
    // Each name is tried in turn until the week opened is his.
    auto tried = std::make_shared<int>(0);
    // Each try takes one step and returns: it ends on the right week, closes a wrong one, turns
    // the page, or clicks the next name. The counter outlives the single try in tried.
    s.waitFor(QStringLiteral("the week of 李医生"), [tried](CDriver &d) {
        const QString doctor = Text(kDoctorName);
        if (d.findWindow(doctor))
            return true;
        // A modal window without his name is taken as another doctor's week. It has to close
        // before the next name can be clicked.
        if (QWidget *other = d.modal()) {
            d.keyLater(other, Qt::Key_Escape);
            return false;
        }
        const QList<QPoint> cells = NameCells(d);
        if (*tried >= cells.size()) {
            // A busy chain's doctors: the next page of names.
            QScrollBar *bar = FormWalkChart(d)->verticalScrollBar();
            // With the page's names used up and the scroll bar at its end, nothing is left to try,
            // so the step fails here and does not wait on.
            if (bar->value() >= bar->maximum())
                throw StepFailed(QStringLiteral("none of the %1 names on the chart opened his week").arg(cells.size()));
            bar->setValue(bar->value() + bar->pageStep());
            *tried = 0;
            return false;
        }
        // The counter moves on with the click, so a wrong name is not opened again on the next
        // try.
        ClickLaterAt(FormWalkChart(d)->viewport(), cells[(*tried)++]);
        return false;
    });
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(Text(kDoctorName));
        d.screenshot(QStringLiteral("clinic-day-doctor-week"), dialog);
        d.keyLater(dialog, Qt::Key_Escape);
    });
    s.waitFor(QStringLiteral("the week to close"), [](CDriver &d) { return !d.findWindow(Text(kDoctorName)); });
    s.act([bar](CDriver &d) { DragChartBar(d, *bar); });
});

// Relies on the earlier booking steps for its data: the appointments of the first two patients and
// of 赵临时 have to be stored by now.
const StepRegistrar search("list every appointment through 查询 of 预约排班", [](Step &s) {
    FormWalkOpenWindow(s);
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kFormWalkWindow), QStringLiteral("查询"))); });
    const QString dialogTitle = QStringLiteral("预约查询");
    s.waitFor(QStringLiteral("the dialog ") + dialogTitle, [dialogTitle](CDriver &d) { return d.findWindow(dialogTitle); });
    s.act([dialogTitle](CDriver &d) {
        QWidget *dialog = d.window(dialogTitle);
        d.click(d.child<QRadioButton>(dialog, "allPatients"));
        d.clickLater(d.button(dialog, QStringLiteral("确定")));
    });
    s.waitFor(QStringLiteral("the dialog to close"), [dialogTitle](CDriver &d) { return !d.findWindow(dialogTitle); });
    s.waitFor(QStringLiteral("every stored appointment in the grid"), [](CDriver &d) {
        QWidget *grid = d.child<QWidget>(d.findView(kFormWalkWindow), "bookings");
        const int stored = d.sqlValue(QStringLiteral("SELECT COUNT(*) AS n FROM booking"), "n").toInt();
        QStringList names;
        // Row 0 holds the headings, so the names start at row 1, in column 3.
        for (int row = 1; row < CDriver::rowCount(grid); ++row)
            names << CDriver::rowTexts(grid, row).value(3);
        d.note(QStringLiteral("%1 stored; the grid lists %2").arg(stored).arg(names.join(QLatin1Char(','))));
        // The size has to equal the stored count, so neither a missing nor a doubled row passes;
        // stored > 1 rules out a nearly empty table, and the three names rule out equal counts
        // over wrong rows.
        return stored > 1 && names.size() == stored && names.contains(kTemporary)
               && names.contains(Shown(kPatients[1].name)) && names.contains(Shown(kPatients[0].name));
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-booking-search")); });
});

} // namespace
