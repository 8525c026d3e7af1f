// A test waits for something the server shows (a statement in the process
// list, a lock's holder) or another thread's step: asked again every few milliseconds until it holds,
// under a ceiling far above the few milliseconds the awaited step takes.
#pragma once

#include <functional>

// False when the ceiling came first.
bool AwaitServer(const std::function<bool()> &done);
