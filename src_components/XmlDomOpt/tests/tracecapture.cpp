// Trace sink and message-box answerer shared by the tests of this library.
#include "tracecapture.h"

#include "messagebox.h"
#include "trace.h"

namespace {

// Lines and box count sit at file level because the sink is a plain function without an object, so
// captures share them: a new TraceCapture clears what an earlier one gathered, and its destructor
// unhooks both handlers.
QStringList captured;
int boxCount = 0;

void collect(const QString &line)
{
    captured << line;
}

} // namespace

TraceCapture::TraceCapture()
{
    clear();
    SetTraceSink(collect);
    SetMessageBoxAnswerer([](const MessageBoxRequest &) {
        ++boxCount;
        return QMessageBox::Ok;
    });
}

TraceCapture::~TraceCapture()
{
    SetTraceSink(nullptr);
    SetMessageBoxAnswerer({});
}

QStringList TraceCapture::lines() const
{
    return captured;
}

int TraceCapture::boxes() const
{
    return boxCount;
}

void TraceCapture::clear()
{
    captured.clear();
    boxCount = 0;
}
