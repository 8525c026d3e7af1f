// Plays the steps of one scenario inside the running Q8 from a timer, so
// that it keeps going in whatever event loop runs (a login dialog's, a
// message box's). Writes one line per step to standard output:
//   [3] register 王小明 ... ok 1.2s
//   [4] find ... FAILED: <why>
// A step listed in the known faults that fails is written as "expected
// failure" and the scenario goes on after closing any dialog left open; one
// that passes fails the scenario, so the list is kept true. At the end it
// writes "scenario <name> passed" or "scenario <name> FAILED at [n] <step>",
// and a failed scenario ends the process at once with code 3.
#pragma once

#include "driver.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class CScenarioRunner : public QObject {
public:
    CScenarioRunner(const QString &scenario, const QString &shotFolder);
    void Start();
    // Q8 ends: passes when the last step had played its moves, else fails.
    void Finish();

private:
    void Tick();
    bool BeginStep();
    void Passed();
    void EndStep(const QString &failure);
    void Fail(const QString &why);
    void CloseLeftovers();

    QString m_scenario;
    QStringList m_names;
    CDriver m_driver;
    QTimer m_timer;
    int m_index = -1;          // step being played
    Step m_step;
    size_t m_move = 0;
    bool m_stepEnded = false;   // its line is written
    QElapsedTimer m_clock;
    bool m_busy = false;
    int m_expectedFailures = 0;
};
