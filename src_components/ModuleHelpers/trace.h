// The one trace helper. Two kinds of lines:
// - the default log (LogNotice): starts, failures and warnings, always on
//   standard error; never a patient's data nor a statement;
// - trace lines (Trace): modules' debug lines and database statements, off
//   unless a level above 0 is set (Config.xml Log/Level), then written with
//   timestamps to a file of bounded size in the user's state folder.
#pragma once

#include <QString>

// printf-style; a line that lacks a final newline gets one.
void Trace(const char *format, ...) __attribute__((format(printf, 1, 2)));
void TraceText(const QString &line);
// A line of the default log.
void LogNotice(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Level 0: trace lines are dropped. Above 0: written to `path` ("" for
// standard error), the file renamed to <path>.1 once it passes maxBytes.
void SetTraceLevel(int level, const QString &path = QString(), qint64 maxBytes = 16 * 1024 * 1024);
bool TraceOn();
// $XDG_STATE_HOME/q8/<program>.log (~/.local/state when unset), the folder made.
QString TraceFilePath(const QString &program);

// Tests capture the lines written while a sink is set; nullptr removes it.
using TraceSink = void (*)(const QString &line);
void SetTraceSink(TraceSink sink);
