/*
 * Writes and reads the record as plain text. The reader is all or nothing: one bad line gives an
 * empty record, not the part read so far.
 */
#include "pictures/copy_record.h"

#include <charconv>

namespace skivora {
namespace {

constexpr std::string_view kFirstLine = "skivora small copies 1\n";

}  // namespace

std::string FormatCopyRecord(const std::vector<MadeCopy>& made) {
  std::string text(kFirstLine);
  text.reserve(made.size() * 40);
  for (const auto& [name, time] : made) {
    if (name.empty() || name.find('\n') != std::string::npos) continue;
    text += std::to_string(time);
    text += ' ';
    text += name;
    text += '\n';
  }
  return text;
}

CopyRecord ParseCopyRecord(std::string_view text) {
  CopyRecord record;
  if (!text.starts_with(kFirstLine)) return record;
  text.remove_prefix(kFirstLine.size());
  while (!text.empty()) {
    const size_t end = text.find('\n');
    // Every line written ends in a break, so a last line without one was cut short.
    if (end == std::string_view::npos) return {};
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    int64_t time = 0;
    const auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), time);
    // The number ends at the first space and the rest is the name, so "0 two words .jpg" keeps its
    // inner spaces.
    if (error != std::errc() || rest == line.data() + line.size() || *rest != ' ' ||
        rest + 1 == line.data() + line.size()) {
      return {};
    }
    record[std::string_view(rest + 1, line.data() + line.size())] = time;
  }
  return record;
}

}  // namespace skivora
