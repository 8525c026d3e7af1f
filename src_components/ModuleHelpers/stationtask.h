// The text-message station running one of its automatic tasks on its own
// thread. The messages such a task queues are the station's, not the
// logged-in user's: no user's right is asked (there may be nobody logged in),
// and a queueing that fails is noted so that the task is tried again instead
// of counting as run for the day. Kept here, in a library every module
// shares, so that the mark set by the sender is seen by whoever queues.
#pragma once

class CStationTask {
public:
    CStationTask();    // marks this thread as running a station task
    ~CStationTask();
    CStationTask(const CStationTask &) = delete;
    CStationTask &operator=(const CStationTask &) = delete;

    // Whether every message the task queued is in the outbox.
    bool Queued() const;

    // Whether this thread runs a station task now.
    static bool Active();
    // A message of the running task could not be queued.
    static void NoteFailure();
};
