// The one trace helper: writes a module's debug line, word for word, to
// standard error or to the log file the host set from Config.xml.
#pragma once

#include <QString>

// printf-style; a line that lacks a final newline gets one.
void Trace(const char *format, ...) __attribute__((format(printf, 1, 2)));
void TraceText(const QString &line);

// Empty path: standard error again.
void SetTraceFile(const QString &path);

// Tests capture the lines written while a sink is set; nullptr removes it.
using TraceSink = void (*)(const QString &line);
void SetTraceSink(TraceSink sink);
