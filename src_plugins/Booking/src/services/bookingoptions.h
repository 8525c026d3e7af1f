// The appointment options of this workstation, kept in Config.xml under
// "Booking": read once at start-up, changed by the options page and the duty
// schedule editor and written back with Save.
#pragma once

class CXmlDomOpt;

struct BookingOptions {
    int bookingBegin = 7;      // first hour of the chart and the duty schedule
    int bookingEnd = 21;       // last hour shown
    int precision = 60;        // minutes per row of the duty schedule editor
    bool bSwitch = false;      // the list form shows only the current patient's appointments
    int HintValue = 7;         // chart display bits (tooltip parts, one day, ten-minute lines, zoom)
    bool bTodayFirst = true;   // the week chart starts with today, else with Monday
    bool bModifyPrompt = false; // ask before a drag changes an appointment
    int MainWidth = -1;        // left pane of the appointment frame; below 0: 80 %
    int MainHeight = -1;       // upper part of the list view; below 0: its default

    // Missing keys keep their defaults; a flag is false only for the exact text "false".
    void Load(CXmlDomOpt &xml);
    // Writes every key but MainWidth and MainHeight, which their views keep.
    bool Save() const;
};
