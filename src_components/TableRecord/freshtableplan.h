// A table made fresh runs its steps in one go, and on an empty table most of
// them are ALTERs, each of which the server writes to disk on its own. The
// plan lays out the statements the steps will run (each step taken to
// succeed) and joins what it can: the CREATE with the statements right after
// it that change only this (still empty) table is rehearsed on a temporary
// table and the real one made once in the form they left; a later run of
// them on the table still empty (after a statement that ran by itself) is
// rehearsed from the table as it stands, which is then made anew. Once a
// step's function has run, the later statements run as written on the real
// table: a table made anew would lose what the function made on it (its
// triggers). Each statement runs as
// written on the temporary table, so the form is the one they give one by
// one. No INSERT, no other table's statement and no step function runs
// while the temporary table stands, so no other connection could miss the
// table. A statement that fails there runs by itself as written.
#pragma once

#include "upgradesteps.h"

#include <QByteArray>

#include <cstddef>
#include <vector>

class CFreshTablePlan {
public:
    CFreshTablePlan(const CUpgradeSteps::Table &table, int version);

    // True when statement `index` of step `step` ran in a joined statement
    // (now or with an earlier one); false when it is to run by itself.
    bool RunJoined(IDbRecordset *recordset, std::size_t step, std::size_t index);

private:
    enum class State { Pending, Joined, Alone };
    struct Item {
        std::size_t step;
        std::size_t index;   // the step's function: one past its statements
        const char *sql;
        QByteArray clauses;  // what follows the table's name in its CREATE
        bool creates;
        bool rehearsable;    // the table's own ALTER, UPDATE or DELETE
        State state = State::Pending;
    };

    int Find(std::size_t step, std::size_t index) const;
    bool IsEmpty(IDbRecordset *recordset) const;
    // The statements from before + 1 on, on a temporary table that
    // `temporary` makes; the last that ran, -1 when nothing was made.
    // replaced: the CREATE of the empty table made anew, else empty.
    int Rehearse(IDbRecordset *recordset, int before, const QByteArray &temporary, const QString &replaced);
    int RehearseOnEmpty(IDbRecordset *recordset, int first);
    void Mark(int first, int last, State state);

    QByteArray m_table;
    std::vector<Item> m_items;
};
