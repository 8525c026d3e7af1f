// The control id of the introducer dialogs' patient search edit
// (NewPatientSearchEdit of dialogparts.h builds the edit).
#pragma once

namespace IntroducerSearch {

constexpr int kControlId = 32785;

} // namespace IntroducerSearch
