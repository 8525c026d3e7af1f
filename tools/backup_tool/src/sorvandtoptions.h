// The tool's command line: "-auto", "-hide", "-3307" and "-after <pid>", in
// any case, read by the programs' shared parser.
#pragma once

#include "programstart.h"

#include <QList>

class QCommandLineParser;

struct SorvandtOptions {
    bool autoBackup = false;   // back up at start, silently, then end
    bool hide = false;         // never show the window
    bool port3307 = false;     // the second server: port 3307, "MySQL_3307"
    qint64 afterPid = 0;       // the automatic backup waits for this process to end

    // The options as the parser is given them.
    static QList<ProgramStart::Option> Definitions();
    // The options out of a parser that has read the command line with Definitions().
    static SorvandtOptions FromParser(const QCommandLineParser &parser);
    // A hidden automatic backup shows nothing, not even a failure: it needs no display.
    bool NeedsDisplay() const { return !(autoBackup && hide); }
};
