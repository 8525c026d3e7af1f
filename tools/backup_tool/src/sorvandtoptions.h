// The tool's command line: "-auto", "-hide", "-3307" and "-after <pid>", in
// any case; any other argument is ignored.
#pragma once

#include <QStringList>

struct SorvandtOptions {
    bool autoBackup = false;   // back up at start, silently, then end
    bool hide = false;         // never show the window
    bool port3307 = false;     // the second server: port 3307, "MySQL_3307"
    qint64 afterPid = 0;       // the automatic backup waits for this process to end

    // args without the program's name.
    static SorvandtOptions Parse(const QStringList &args);
};
