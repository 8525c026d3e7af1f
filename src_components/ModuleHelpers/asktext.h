// The one way a module asks another for a text about a row: the patient
// module for a patient's name, number, mobile or salutation, the directory
// for a branch's name or path. a is the key as UTF-8, b the QString answered.
#pragma once

#include "bus.h"

#include <QString>

// The answer; empty for an unknown key, a message nobody serves, or a null bus.
QString AskText(PFN_BUS_SEND busSend, int message, const QString &key);
