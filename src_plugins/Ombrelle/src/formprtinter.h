// The form printer: one page of plain text fields at fixed places, without
// the grid. The first Format of the control file gives each field's Left
// and Top (whole millimetres from the printable area's corner, the text's
// top-left); the data file's Project gives the texts by element name.
#pragma once

#include <QString>

class QPainter;
class QPrinter;

class CFormPrtinter {
public:
    virtual ~CFormPrtinter() = default;

    // Prints on the printer the caller set up, or asks with the system's
    // print dialog when printer is null. Both files are loaded first: a file
    // that does not load is reported and nothing prints. False when nothing
    // was printed.
    bool Print(const QString &controlFile, const QString &dataFile, QPrinter *printer);
    // Draws the fields with the painter in tenths of a millimetre.
    bool PrintPage(const QString &controlFile, const QString &dataFile, QPainter &painter);
};
