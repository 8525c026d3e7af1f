// Work that must run on the user-interface thread although the folder
// watcher or an imaging bridge started it: boxes, announcements and log
// rows. Posted work runs as a queued copy; work still queued when the
// module closes is dropped with the receiver, so no call reaches code of a
// module already unloaded.
#pragma once

#include <functional>

namespace PictureUiThread {

// The receiver, made on the user-interface thread at start-up; Close at exit.
void Open();
void Close();

// True on the application's thread, and without an application.
bool IsCurrent();

// Runs work at once on the user-interface thread, else queues a copy of it
// there; without a receiver (tests of single functions) it runs at once.
void Run(std::function<void()> work);

// Runs work on the user-interface thread and waits for it.
void RunAndWait(const std::function<void()> &work);

} // namespace PictureUiThread
