// The charge options of this workstation, kept in Config.xml under "Charge":
// read once at start-up, changed by the charge windows' check boxes and
// written back with Save.
#pragma once

class CXmlDomOpt;

struct ChargeOptions {
    bool bFeeOpen = true;          // package editor: category groups start expanded
    bool bShowCanceled = false;    // charge history lists voided receipts
    bool bSequence = true;         // receipt lists in ascending date order
    bool bSequence_Nopay = false;  // unpaid receipts in ascending time order
    bool bShowStopStd = false;     // stopped standards are listed
    bool bShowOuter = false;       // rows of other branches are listed
    bool bShowAlias = false;       // a standard's alias instead of its name
    bool bShowCard = false;        // cashier statistics count member-card takings
    int CheckOutWidth = 550;       // width of the checkout desk pane
    bool bShowOne = false;         // checkout desk: only the user's own receipts
    bool bHideNo = false;          // category statistics hide empty rows and columns

    // Keys that are missing keep their defaults; a Boolean is true only for "true".
    // bShowOuter is not read at the head office, where it is always true.
    void Load(CXmlDomOpt &xml, bool headOffice);
    // Writes the flags (not CheckOutWidth); bShowOuter only away from the head office.
    bool Save(bool headOffice) const;
};
