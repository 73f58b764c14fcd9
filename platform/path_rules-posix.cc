// How paths and names split on POSIX systems: at "/", with the lead bytes of
// the locale's character set when it is a double-byte one.
#include <clocale>
#include <cstdlib>
#include <cwchar>

#include "platform/platform.h"

namespace skivora {
namespace {

// The lead bytes of the current locale when it is a double-byte one.
LeadBytes LocaleLeadBytes() {
  LeadBytes lead;
  if (MB_CUR_MAX != 2) return lead;
  for (unsigned b = 0x80; b <= 0xFF; ++b) {
    const char c = static_cast<char>(b);
    std::mbstate_t state{};
    if (std::mbrlen(&c, 1, &state) == static_cast<size_t>(-2)) lead.AddRange(c, c);
  }
  return lead;
}

}  // namespace

const PathRules& SystemPathRules() {
  static const PathRules rules{LocaleLeadBytes(), "/", '/', true};
  return rules;
}

}  // namespace skivora
