// The workstation's lab-order options (group Task of Config.xml): read once
// at start-up, changed by the settings page and the order view, written back
// by Save.
#pragma once

#include "bus.h"

struct LabSettings {
    bool bAutoNumber = false;
    int nCustomNumber = 0;    // 1: date + 2 digits, 2: month + 3 digits, 0: typed
    int LimitRecent = 7;      // days of send dates the workspace loads
    bool bShowOuter = false;  // other branches' orders; always at the head office
    bool bShowOldModeType = false;

    // Missing keys keep the defaults; flags are true only for "true".
    void Load(PFN_BUS_SEND busSend);
    // bShowOuter is never written at the head office.
    bool Save(PFN_BUS_SEND busSend) const;
};

// The module's one copy.
LabSettings &TaskSettings();
