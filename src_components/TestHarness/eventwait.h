// A widget test waits for what the program does on its own event loop (a
// read shown, a worker's result handed over, a button enabled again): the
// loop runs until the condition holds, under a ceiling far above the work's
// own time, so a busy machine never reaches it and a fault still ends the test.
#pragma once

#include <functional>

// False when the ceiling came first.
bool RunEventsUntilHolds(const std::function<bool()> &done);
