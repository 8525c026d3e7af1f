// Another desk that replaces a worker while this desk's save is inside its
// transaction: started at the save's first log line, it marks the worker on
// a connection of its own, which takes his row for update and so waits for
// the save's shared read of it. Whether the mark came only after the save
// committed is what a save that holds its worker shows.
//
//   CReplacingDesk other(bus, db, "d1", "d2");
//   EXPECT_EQ(Save(...), Saved::Done);   // writes a log line in its transaction
//   EXPECT_TRUE(other.MarkedAfterTheSave());
#pragma once

#include <QString>

#include <memory>

class CTestBus;
class CTestDatabase;

class CReplacingDesk {
public:
    CReplacingDesk(CTestBus &bus, CTestDatabase &db, const QString &oldId, const QString &newId);
    ~CReplacingDesk();
    CReplacingDesk(const CReplacingDesk &) = delete;
    CReplacingDesk &operator=(const CReplacingDesk &) = delete;

    // Waits for the other desk: it marked the worker, and was still waiting
    // for the save when the save's log line was written.
    bool MarkedAfterTheSave();

private:
    struct State;
    std::shared_ptr<State> m_state;   // shared with the bus handler, which outlives this
};
