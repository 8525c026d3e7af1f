// The rows the two patient query windows share: the columns of a patient,
// read from a row of table patient, for the grid and for the workbook.
#pragma once

#include "bus.h"

#include <QString>
#include <QStringList>

#include <vector>

class CGridCtrl;
class CGridMgr;

namespace PatientQueryGrid {

struct Form {
    bool phones = false;     // right 201: mobile, phone (and address) in clear
    bool maskAddress = false;
    bool spending = false;   // debt and spending after the doctors
    bool branch = false;     // the branch's name last
    int year = 0;            // of now, for the age
};

struct Column {
    const char *header;
    int width;
};
// "No." and the form's columns.
std::vector<Column> Columns(const Form &form);

// Texts of the columns after "No.".
QStringList Texts(IDbRecordset *rs, const Form &form);
// The age column among the texts.
constexpr int kAgeText = 5;

// A list grid of the form's columns, bound to mgr.
void Setup(CGridCtrl *grid, CGridMgr *mgr, const Form &form);
// Replaces the grid's rows by the recordset's, numbered from 1, each
// naming its patient in column 0.
void Fill(CGridCtrl *grid, IDbRecordset *rs, const Form &form);

} // namespace PatientQueryGrid
