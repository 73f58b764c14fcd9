// Matching of a name against a pattern holding the wildcards "*" (any run of
// characters) and "?" (one character).
#ifndef SKIVORA_PLATFORM_WILDCARD_H_
#define SKIVORA_PLATFORM_WILDCARD_H_

#include <string_view>

#include "base/bytes.h"

namespace skivora {

bool HasWildcards(std::string_view pattern);

// A character is a lead byte and the byte after it; without lead bytes, a
// valid UTF-8 sequence; otherwise one byte.  With `fold_case`, ASCII
// letters match either case.
bool MatchWildcard(std::string_view pattern, std::string_view name, const LeadBytes& lead,
                   bool fold_case);

}  // namespace skivora

#endif  // SKIVORA_PLATFORM_WILDCARD_H_
