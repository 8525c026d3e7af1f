// The arrival sound "Online.wav" beside the program, played without waiting
// through the system's `aplay` when there is one, else not at all.
#pragma once

namespace ChatSound {

void Play();

} // namespace ChatSound
