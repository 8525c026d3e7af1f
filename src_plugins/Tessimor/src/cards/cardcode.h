// Card numbers as a magnetic card reader types them: the track sentinels go.
#pragma once

#include <QString>

namespace CardCode {

// Full-width and plain ";" and "?" removed, a full-width "=" made plain.
QString StripSentinels(QString code);

} // namespace CardCode
