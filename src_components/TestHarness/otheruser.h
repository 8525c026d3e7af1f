// Runs a check as a user who owns none of the test's files, so that a file
// or folder it may not read or write stays closed to it even when the tests
// run as root (root opens everything): as root the check runs in a child
// process as "nobody", otherwise in this process. The folders on the way to
// the files must let others pass (0711 or more).
#pragma once

#include <QStringList>

#include <functional>

// True when the check returned true.
bool RunAsOtherUser(const std::function<bool()> &check);
// The user id the check runs as.
unsigned OtherUserId();
// A program's command line (the program first) run as that user: through
// setpriv when the tests run as root.
QStringList CommandAsOtherUser(const QStringList &command);
