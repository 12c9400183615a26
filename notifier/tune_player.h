#pragma once
// Sounding a notice on the speaker.

#include <span>

#include "notifier/notices.h"
#include "platform/speaker.h"

namespace notifier {

// Plays tune and switches the speaker off where a tone generator exists;
// elsewhere rings the bell once.
void sound(platform::Speaker& speaker, std::span<const Tone> tune);

} // namespace notifier
