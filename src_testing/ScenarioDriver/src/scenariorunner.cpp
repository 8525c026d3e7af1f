// The scenario's clock, its output lines and its verdict.
#include "scenariorunner.h"

#include "waitgate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

namespace {

void Write(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    // Flushed at once because std::_Exit does not flush stdio buffers; without this the line
    // telling why a scenario failed could be lost.
    std::fflush(stdout);
}

} // namespace

CScenarioRunner::CScenarioRunner(const QString &scenario, const QString &shotFolder)
    : m_scenario(scenario), m_names(ScenarioSteps(scenario)), m_driver(shotFolder)
{
    m_timer.setInterval(50);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
}

void CScenarioRunner::Start()
{
    // ScenarioSteps gives an empty list for an unknown name, so a mistyped scenario ends here
    // instead of passing with nothing played.
    if (m_names.isEmpty()) {
        Write(QStringLiteral("scenario %1 FAILED: no such scenario\n").arg(m_scenario));
        std::_Exit(3);
    }
    Write(QStringLiteral("scenario %1: %2 steps\n").arg(m_scenario).arg(m_names.size()));
    m_timer.start();
}

bool CScenarioRunner::BeginStep()
{
    // The index starts at -1, so the first call plays step 0.
    ++m_index;
    if (m_index >= m_names.size())
        return false;
    const QString &name = m_names.at(m_index);
    // The line is left open; EndStep or Fail writes its end.
    Write(QStringLiteral("[%1] %2 ... ").arg(m_index + 1).arg(name));
    m_driver.letGo();   // rows a failed step held are not held into the next
    m_step = Step();
    m_move = 0;
    m_stepEnded = false;
    // Started once per step, so the time limit covers all its moves together and not each one.
    m_clock.start();
    const StepBuilder *build = FindStep(name);
    // Fail does not return, which is what makes the dereference below valid.
    if (!build)
        Fail(QStringLiteral("no step of that name is built into the driver"));
    (*build)(m_step);
    return true;
}

void CScenarioRunner::Tick()
{
    // A move that runs an event loop lets the timer fire again inside it. Until that move returns
    // no other move is played, which is why a click that opens a modal dialog has to be posted.
    if (m_busy)
        return;   // a move is processing events: it ends first
    m_busy = true;
    if (m_index < 0 || m_move >= m_step.moves().size()) {
        // A failed step has already had its line written by the catch below; the flag prevents a
        // second one.
        if (m_index >= 0 && !m_stepEnded)
            EndStep(QString());
        if (!BeginStep()) {
            Passed();
            m_busy = false;
            return;
        }
    }
    const Move &move = m_step.moves().at(m_move);
    // The runner's timer also ticks inside a save's wait.
    const bool held = move.waitingFor.isEmpty() && !move.inWait && CWaitGate::Waiting();
    try {
        // A move that returns false is run again on the next tick, 50 ms later. It runs before the
        // message box test, so a move that expects a box can deal with it first.
        if (!held && move.run(m_driver)) {
            m_driver.takeNote();
            ++m_move;
        } else if (QMessageBox *box = m_driver.messageBox()) {
            throw StepFailed(QStringLiteral("message box \"%1\" while waiting for %2")
                                 .arg(CDriver::boxText(box), move.waitingFor));
        } else if (m_clock.elapsed() > m_step.seconds() * 1000) {
            const QString seen = m_driver.takeNote();
            throw StepFailed(QStringLiteral("waited %1 s for %2%3")
                                 .arg(m_step.seconds())
                                 .arg(move.waitingFor, seen.isEmpty() ? QString() : QStringLiteral("; seen: ") + seen));
        }
    } catch (const StepFailed &failure) {
        // Returns only for a known fault; any other failure ends the process inside.
        EndStep(QString::fromStdString(failure.what()));
        m_move = m_step.moves().size();   // the next tick begins the next step
    }
    m_busy = false;
}

void CScenarioRunner::Passed()
{
    // An inactive timer also tells Finish that the verdict is already written.
    m_timer.stop();
    if (m_expectedFailures)
        Write(QStringLiteral("%1 step(s) failed as expected for now (known faults)\n").arg(m_expectedFailures));
    Write(QStringLiteral("scenario %1 passed\n").arg(m_scenario));
}

void CScenarioRunner::Finish()
{
    if (!m_timer.isActive())
        return;
    // Closing Q8 is the usual last step, so the tick that would write its "ok" may not come. With
    // three steps this means index 2 with all moves played.
    if (m_index == m_names.size() - 1 && m_move >= m_step.moves().size()) {
        if (!m_stepEnded)
            EndStep(QString());
        Passed();
        return;
    }
    Fail(QStringLiteral("Q8 ended before the step was done"));
}

void CScenarioRunner::EndStep(const QString &failure)
{
    m_stepEnded = true;
    const QString name = m_names.at(m_index);
    const QString known = KnownFault(name);
    // Milliseconds to seconds with one decimal: 1234 becomes "1.2".
    const QString took = QString::number(m_clock.elapsed() / 1000.0, 'f', 1);
    if (failure.isEmpty() && known.isEmpty()) {
        Write(QStringLiteral("ok %1s\n").arg(took));
    } else if (failure.isEmpty()) {
        Fail(QStringLiteral("passed, but is listed as a known fault (%1): take it off the list").arg(known));
    } else if (!known.isEmpty()) {
        Write(QStringLiteral("expected failure (%1): %2\n").arg(known, failure));
        ++m_expectedFailures;
        CloseLeftovers();
    } else {
        Fail(failure);
    }
}

void CScenarioRunner::Fail(const QString &why)
{
    Write(QStringLiteral("FAILED: %1\n").arg(why));
    // value() instead of at(): if Q8 ends before the first tick the index is -1, giving "[0]" and
    // an empty name.
    Write(QStringLiteral("scenario %1 FAILED at [%2] %3\n").arg(m_scenario).arg(m_index + 1).arg(m_names.value(m_index)));
    std::_Exit(3);
}

// After a known fault, dialogs it left open would stop the next step.
void CScenarioRunner::CloseLeftovers()
{
    // Bounded, since a dialog may refuse to close or another may open each time.
    for (int i = 0; i < 10; ++i) {
        QWidget *top = QApplication::activeModalWidget();
        if (!top)
            return;
        if (auto *dialog = qobject_cast<QDialog *>(top))
            dialog->reject();
        else
            top->close();
        // Lets the closing take effect before the next modal widget is looked up. Timer ticks
        // delivered here return at once, as Tick is still busy.
        QApplication::processEvents();
    }
}
