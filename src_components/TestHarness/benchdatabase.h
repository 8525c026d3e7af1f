// The database a benchmark fills on the fixture server: opened for the
// database module loaded on the test bus, its tables brought up by the
// module's own upgrade steps, then filled by statements.
#pragma once

#include "bus.h"

#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>

class CTestDatabase;

namespace BenchDatabase {

// A database of this name with the MySQL module loaded on the test bus;
// null without a fixture server. Host start-up (handlers, RunHostInit) is
// the caller's, between this and Fill. With keep, the database of that name
// is opened as it is and left in place at the end.
std::unique_ptr<CTestDatabase> Open(const QString &name, bool keep = false);
// Runs a benchmark's body inside an offscreen QApplication: figures are
// printed line by line, trace lines dropped, message boxes answered OK and
// shown on stderr; the modules are ended afterwards as the host ends them.
// Returns the body's exit code.
int Run(int &argc, char **argv, const std::function<int()> &body);
// Says that no fixture server was found; returns the exit code for that.
int NoDatabase();
// Runs upgrade on each table from version 0, then the statements in order;
// false, with the server's error printed, at the first that fails.
// The median wall time of repeats runs, in milliseconds.
double MedianMs(int repeats, const std::function<void()> &run);
bool Fill(CTestDatabase &db, const std::function<void(IDbRecordset *, const char *)> &upgrade,
          std::initializer_list<const char *> tables, const QStringList &statements);

} // namespace BenchDatabase
