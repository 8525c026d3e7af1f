// The designer's paper: its code (the printer settings' paper number) and its
// size in hundredths of a millimetre, kept in Config.xml under Print, and
// the code's page size.
#pragma once

#include <QPageSize>
#include <QSize>

struct PaperChoice {
    int paperId = 10;
    QSize size{21000, 29700};

    // Only the elements present are taken; false when Config.xml does not load.
    bool Load();
    // Writes all three through the shared writer; false when Config.xml
    // cannot be read or written.
    bool Save() const;
    // The page the code stands for; a code without one takes the size.
    QPageSize PageSize() const;
    // Takes a page chosen in a dialog: its code and size.
    void Take(const QPageSize &page);
};
