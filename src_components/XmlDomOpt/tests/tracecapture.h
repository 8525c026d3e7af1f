// Collects the debug lines and message boxes a test provokes, so tests can
// check the exact lines and never block on a box.
#pragma once

#include <QStringList>

class TraceCapture
{
public:
    TraceCapture();
    ~TraceCapture();
    TraceCapture(const TraceCapture &) = delete;
    TraceCapture &operator=(const TraceCapture &) = delete;

    QStringList lines() const;
    bool has(const QString &line) const { return lines().contains(line); }
    int boxes() const;
    void clear();
};
