// The panes at the right end of the menu bar (the login status, the about
// text and the modules' panes): the user clicks each picture tab in turn and
// sees its pane come to the front.
#include "driver.h"
#include "waitgate.h"

#include <QPointer>

#include <memory>

namespace {

// The panes still to show; the first one's tab has been clicked.
struct PaneTour {
    QList<QPointer<QWidget>> left;
    bool clicked = false;
};

const StepRegistrar paneTabs("show every pane through its tab on the menu bar", [](Step &s) {
    auto tour = std::make_shared<PaneTour>();
    s.act([tour](CDriver &d) {
        const QList<QWidget *> panes = d.barPanes();
        if (panes.size() < 2)
            throw StepFailed(QStringLiteral("the menu bar has %1 pane(s), not the host's and the modules'").arg(panes.size()));
        for (QWidget *pane : panes)
            tour->left.append(pane);
    });
    s.waitFor(QStringLiteral("each pane in front after a click on its tab"), [tour](CDriver &d) {
        while (!tour->left.isEmpty()) {
            QWidget *pane = tour->left.first();
            if (!pane)
                throw StepFailed(QStringLiteral("a pane of the menu bar went away"));
            if (tour->clicked && pane->isVisible()) {
                tour->left.removeFirst();
                tour->clicked = false;
                continue;
            }
            d.note(QStringLiteral("%1 not in front").arg(QLatin1String(pane->metaObject()->className())));
            // Not inside a save's wait, which drops the click.
            if (!tour->clicked && !CWaitGate::Waiting()) {
                d.barPaneClickLater(pane);
                tour->clicked = true;
            }
            return false;
        }
        return true;
    });
});

} // namespace
