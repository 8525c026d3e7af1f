// The one way a module asks another for a text about a row: the patient
// module for a patient's name, number, mobile or salutation, the directory
// for a branch's name or path. a is the key as UTF-8, b the QString answered.
#pragma once

#include "bus.h"

#include <QString>

#include <type_traits>

namespace AskTextDetail {
QString Ask(PFN_BUS_SEND busSend, int message, const QString &key);
}

// The answer; empty for an unknown key, a message nobody serves, or a null bus.
// Only a message whose row in bus.h is (const char *, QString *) compiles.
template <int Id>
QString AskText(PFN_BUS_SEND busSend, const QString &key)
{
    static_assert(std::is_same_v<typename BusMessage<Id>::A, const char *>
                      && std::is_same_v<typename BusMessage<Id>::B, QString *>,
                  "not a text question");
    return AskTextDetail::Ask(busSend, Id, key);
}
