// A step of a scenario: what one output line reports. A step is a list of
// moves the runner plays one after another from the event loop that is
// running at the time (a modal dialog's, too), so a move never waits inside
// itself: it either acts and is done, or reports "not yet" and is asked
// again on the next tick until the step's time is up.
//
// A step lives in a file of its own under steps/ and registers itself by
// name:
//
//   const StepRegistrar step("open 患者信息", [](Step &s) {
//       s.act([](CDriver &d) { d.barClickLater(QStringLiteral("患者信息")); });
//       s.waitFor("the form", [](CDriver &d) { return d.findView(QStringLiteral("患者信息")); });
//   });
//
// scenarios.cpp then lists the name where the step belongs.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <vector>

class CDriver;

// Thrown by a move (or a driver helper) that found something wrong.
class StepFailed : public std::runtime_error {
public:
    explicit StepFailed(const QString &what) : std::runtime_error(what.toStdString()) {}
};

struct Move {
    QString waitingFor;                   // empty: an action, done at once
    std::function<bool(CDriver &)> run;   // true when done
    bool inWait = false;                  // an action taken while a save waits
};

class Step {
public:
    // Does something now (type, click, check what is shown); as a user does,
    // it waits until no save's wait runs ("正在保存…"), which drops input.
    Step &act(std::function<void(CDriver &)> action);
    // An action made on purpose while a save waits.
    Step &actInWait(std::function<void(CDriver &)> action);
    // Asked again on every tick until it holds; "what" names it when time runs out.
    Step &waitFor(const QString &what, std::function<bool(CDriver &)> condition);
    // Seconds the waits of this step may take together (default 60).
    Step &within(int seconds);
    // Q8's start makes or upgrades every module's tables before its login
    // dialog shows: minutes when the machine and its disk are busy.
    static constexpr int kStartSeconds = 300;

    const std::vector<Move> &moves() const { return m_moves; }
    int seconds() const { return m_seconds; }

private:
    std::vector<Move> m_moves;
    int m_seconds = 60;
};

using StepBuilder = std::function<void(Step &)>;

// Makes a step known by its name at load time.
class StepRegistrar {
public:
    StepRegistrar(const char *name, StepBuilder build);
};

// The builder registered under name, or null.
const StepBuilder *FindStep(const QString &name);

// The step names of a scenario in their order (scenarios.cpp); empty when unknown.
QStringList ScenarioSteps(const QString &scenario);

// Why a step is expected to fail for now (knownfaults.cpp); empty when it is not.
QString KnownFault(const QString &stepName);
