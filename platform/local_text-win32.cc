// The Windows program shows its texts as they are, and its messages give no
// reason of the system's.
#include "platform/platform.h"

namespace skivora {

void SetUpMessages() {}

std::string LocalText(const char* text) { return text; }

std::string LocalText(const char*, const char* text) { return text; }

std::string ReasonText(int) { return ""; }

}  // namespace skivora
