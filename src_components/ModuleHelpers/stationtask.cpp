// See stationtask.h.
#include "stationtask.h"

namespace {

// One pair per thread, so a task on one thread does not mark messages queued from another.
thread_local bool stationTaskActive = false;
thread_local bool stationTaskFailed = false;

} // namespace

CStationTask::CStationTask()
{
    stationTaskActive = true;
    // A failure noted by an earlier task on this thread must not count against this one.
    stationTaskFailed = false;
}

CStationTask::~CStationTask()
{
    stationTaskActive = false;
}

bool CStationTask::Queued() const
{
    return !stationTaskFailed;
}

bool CStationTask::Active()
{
    return stationTaskActive;
}

void CStationTask::NoteFailure()
{
    if (stationTaskActive)
        stationTaskFailed = true;
}
