// Collects the trace lines and message boxes a test provokes, from every
// module in the process, so that tests check exact texts and never block on
// a box. One capture at a time.
#pragma once

#include "messagebox.h"

#include <QList>
#include <QStringList>

class CTestCapture {
public:
    CTestCapture();
    ~CTestCapture();
    CTestCapture(const CTestCapture &) = delete;
    CTestCapture &operator=(const CTestCapture &) = delete;

    QStringList Lines() const;   // without their final line feed
    bool HasLine(const QString &line) const { return Lines().contains(line); }
    QStringList LinesStartingWith(const QString &prefix) const;
    QList<MessageBoxRequest> Boxes() const;
    // The texts of the boxes shown so far; forgets lines and boxes.
    QStringList TakeBoxTexts();
    void Clear();
};
