// What a restore appends to the names of the live tables it sets aside in
// their database while the restored ones take their place: their triggers
// go with them and are none of a kept summary's (keptsummary.h).
#pragma once

namespace KeptSummary {

inline constexpr char kAsideSuffix[] = "_restore_aside";

} // namespace KeptSummary
