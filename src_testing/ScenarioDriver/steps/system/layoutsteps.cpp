// The views the day left open, each brought to the front in a main window of
// 1366x768 and of 1920x1080 and photographed; the step fails naming every
// text cut, every pair of controls over each other, every child cut off,
// every grid column cut beside empty room and every date in the locale's
// form, there and in the windows and dialogs the day photographed before.
#include "driver.h"
#include "layoutcheck.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <memory>

namespace {

struct LayoutTour {
    QList<QSize> sizes{{1366, 768}, {1920, 1080}};
    QList<QPointer<QMdiSubWindow>> views;
    int view = -1;        // -1: the frame itself
    int settle = 0;       // ticks left before the shown view is looked at
    QStringList faults;
    QStringList dayFaults;   // of the screenshots the day took before
};

QString SizeName(const QSize &size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Brings the tour's current view (or the bare frame) to the front.
void ShowCurrent(QWidget *frame, LayoutTour &tour)
{
    auto *area = frame->findChild<QMdiArea *>();
    if (tour.view >= 0 && area && tour.views[tour.view])
        area->setActiveSubWindow(tour.views[tour.view]);
    tour.settle = 2;
}

void LookAtCurrent(CDriver &d, QWidget *frame, LayoutTour &tour)
{
    const QString size = SizeName(tour.sizes.first());
    QWidget *shown = frame;
    QString name = QStringLiteral("主窗口");
    if (tour.view >= 0) {
        QMdiSubWindow *sub = tour.views[tour.view];
        if (!sub || !sub->widget())
            return;
        shown = sub->widget();
        name = sub->widget()->windowTitle();
    }
    for (const QString &fault : LayoutCheck::Faults(shown))
        tour.faults.append(QStringLiteral("[%1 %2] %3").arg(size, name, fault));
    d.screenshot(QStringLiteral("layout-%1-%2").arg(size).arg(tour.view + 1, 2, 10, QLatin1Char('0')), frame);
}

const StepRegistrar layoutTour("look at every open view at 1366x768 and 1920x1080 for cut or overlapping controls", [](Step &s) {
    auto tour = std::make_shared<LayoutTour>();
    s.within(180);
    s.act([tour](CDriver &d) {
        tour->dayFaults = d.takeLayoutFaults();
        QWidget *frame = d.mainWindow();
        auto *area = frame->findChild<QMdiArea *>();
        if (!area)
            throw StepFailed(QStringLiteral("the main window has no view area"));
        for (QMdiSubWindow *sub : area->subWindowList())
            tour->views.append(sub);
        frame->setWindowState(Qt::WindowNoState);
        frame->resize(tour->sizes.first());
        ShowCurrent(frame, *tour);
    });
    s.waitFor(QStringLiteral("each view looked at in both sizes"), [tour](CDriver &d) {
        QWidget *frame = d.mainWindow();
        if (frame->size() != tour->sizes.first() || tour->settle-- > 0) {
            frame->resize(tour->sizes.first());
            return false;
        }
        LookAtCurrent(d, frame, *tour);
        if (++tour->view < tour->views.size()) {
            ShowCurrent(frame, *tour);
            return false;
        }
        tour->sizes.removeFirst();
        if (!tour->sizes.isEmpty()) {
            tour->view = -1;
            frame->resize(tour->sizes.first());
            ShowCurrent(frame, *tour);
            return false;
        }
        frame->setWindowState(Qt::WindowMaximized);
        d.takeLayoutFaults();   // the tour's own shots: looked at above, with their size
        const QStringList faults = tour->dayFaults + tour->faults;
        if (!faults.isEmpty())
            throw StepFailed(faults.join(QStringLiteral("\n")));
        return true;
    });
});

} // namespace
