// How paths and names split on Windows: at "\" and ":", with the ANSI code
// page's lead bytes.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/platform.h"

namespace skivora {
namespace {

// The ANSI code page's lead bytes, when it has double-byte characters.
LeadBytes SystemLeadBytes() {
  LeadBytes lead;
  CPINFO info;
  if (!GetCPInfo(CP_ACP, &info) || info.MaxCharSize != 2) return lead;
  for (size_t i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2) {
    lead.AddRange(info.LeadByte[i], info.LeadByte[i + 1]);
  }
  return lead;
}

}  // namespace

const PathRules& SystemPathRules() {
  static const PathRules rules{SystemLeadBytes(), "\\:", '\\'};
  return rules;
}

}  // namespace skivora
