#include "platform/wildcard.h"

#include <algorithm>

namespace skivora {
namespace {

size_t CharLength(std::string_view s, size_t i, const LeadBytes& lead) {
  if (!lead.Empty())
    return lead.Contains(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
  const size_t length = Utf8SequenceLength(s, i);
  return length == 0 ? 1 : length;
}

bool SameChar(std::string_view a, std::string_view b, bool fold_case) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (fold_case ? FoldAscii(a[k]) != FoldAscii(b[k]) : a[k] != b[k]) return false;
  }
  return true;
}

}  // namespace

bool HasWildcards(std::string_view pattern) {
  return pattern.find_first_of("*?") != std::string_view::npos;
}

bool MatchWildcard(std::string_view pattern, std::string_view name, const LeadBytes& lead,
                   bool fold_case) {
  size_t p = 0, n = 0;
  size_t star_p = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    const size_t name_len = CharLength(name, n, lead);
    if (p < pattern.size()) {
      const size_t pat_len = CharLength(pattern, p, lead);
      if (pattern[p] == '*') {
        star_p = ++p;
        star_n = n;
        continue;
      }
      if (pattern[p] == '?' ||
          SameChar(pattern.substr(p, pat_len), name.substr(n, name_len), fold_case)) {
        p += pat_len;
        n += name_len;
        continue;
      }
    }
    if (star_p == std::string_view::npos) return false;
    // Let the last "*" take one more character and try again after it.
    star_n += CharLength(name, star_n, lead);
    p = star_p;
    n = star_n;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace skivora
