// Two copies of the real Q8 on one database, each in a network namespace of
// its own joined by a veth pair, messaging in broadcast mode. The second
// desk starts first and writes "ready" into the meeting folder once logged
// in; then the first desk starts. Skips (never broadcasts on the machine's
// own interfaces) where namespaces cannot be made.
#pragma once

#include "q8run.h"

#include <QString>

#include <functional>

class CTestDatabase;

class CTwoDesks {
public:
    // A desk's whole run: its start alone may take minutes on a busy machine.
    static constexpr int kLimitSeconds = 600;

    // Called with the second desk's run before it starts, e.g. to give it a
    // role in its Config.xml; false fails the test.
    std::function<bool(CQ8Run &)> prepareSecond;
    // Called once the second desk is ready, before the first starts; false
    // fails the test.
    std::function<bool()> secondReady;

    // Makes the second desk the branch's transfer station on the head
    // office's database: once it is ready, the branch's tables (as its
    // upgrades made them) are made there empty and headData fills them.
    void ServeFromHeadOffice(CTestDatabase &branch, CTestDatabase &head, std::function<bool()> headData);

    // Empty when both desks could be run; otherwise why the test skips.
    QString SkipReason() const { return m_skip; }

    // Runs the two scenarios to their end and checks both passed (gtest
    // failures name the failing desk's step). Returns false on a skip.
    bool Run(CTestDatabase &db, const QString &firstScenario, const QString &secondScenario);

    // The same with desks prepared by the caller, each in its namespace
    // (the hooks above are called as in Run).
    void Play(CQ8Run &first, const QString &firstNamespace, const QString &firstScenario, CQ8Run &second,
              const QString &secondNamespace, const QString &secondScenario);

private:
    QString m_skip;
};
