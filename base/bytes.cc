#include "base/bytes.h"

#include <algorithm>

namespace skivora {

LeadBytes& LeadBytes::AddRange(unsigned char first, unsigned char last) {
  for (unsigned b = first; b <= last; ++b) set_.set(b);
  return *this;
}

LeadBytes LeadBytes::CodePage932() {
  LeadBytes lead;
  lead.AddRange(0x81, 0x9F).AddRange(0xE0, 0xFC);
  return lead;
}

size_t NameStart(std::string_view path, const PathRules& rules) {
  const auto is_separator = [&rules](char c) {
    return std::ranges::find(rules.separators, c) != rules.separators.end();
  };
  if (rules.lead_bytes.Empty()) {
    // Without lead bytes every byte stands alone: the last separator.
    size_t start = 0;
    for (const char separator : rules.separators) {
      const size_t at = path.rfind(separator);
      if (at != std::string_view::npos) start = std::max(start, at + 1);
    }
    return start;
  }
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const char byte = path[i];
    if (rules.lead_bytes.Contains(static_cast<unsigned char>(byte))) {
      ++i;  // the second byte is part of the character, never a separator
    } else if (is_separator(byte)) {
      start = i + 1;
    }
  }
  return start;
}

std::string_view DirectoryPart(std::string_view path, const PathRules& rules) {
  return path.substr(0, NameStart(path, rules));
}

std::string_view NamePart(std::string_view path, const PathRules& rules) {
  return path.substr(NameStart(path, rules));
}

// Length of the valid UTF-8 sequence at text[i]; 0 when none begins there
// (a stray or missing continuation byte, an overlong form, a surrogate or a
// code point above U+10FFFF).
size_t Utf8SequenceLength(std::string_view text, size_t i) {
  const unsigned char first = static_cast<unsigned char>(text[i]);
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (first < 0x80) return 1;
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    if (first == 0xE0) low = 0xA0;
    if (first == 0xED) high = 0x9F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    if (first == 0xF0) low = 0x90;
    if (first == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (length > text.size() - i) return 0;
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if (next < low || next > high) return 0;
    low = 0x80;
    high = 0xBF;
  }
  return length;
}

size_t LastCharStart(std::string_view text, const LeadBytes& lead) {
  size_t last = text.size();
  for (size_t i = 0; i < text.size(); ++i) {
    last = i;
    if (lead.Contains(static_cast<unsigned char>(text[i]))) ++i;
  }
  return last;
}

}  // namespace skivora
