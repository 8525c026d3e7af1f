// What every backup job shares: it tells its progress (the status line and
// the bar, 0 to 100) as it goes and ends with a result and the text for the
// user. Jobs run on a worker thread; the sink and the question are called
// there.
#pragma once

#include <QString>

#include <functional>

using BackupProgressSink = std::function<void(const QString &text, int pos)>;
// A question to the user; true to go on.
using BackupQuestion = std::function<bool(const QString &text)>;

struct BackupJobResult {
    bool ok = false;
    QString message;   // for the box at the end
    QString detail;    // why it failed, for the box and the trace
};
