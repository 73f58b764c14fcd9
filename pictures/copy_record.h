// The record of the small copies a run made: for each picture whose copies
// are all in place, the modification time its file had when they were made.
// With it, a run over a slideshow whose copies are all up to date asks the
// system for the pictures' times only, not for the copies' too.
//
// The record is a hint, never the only truth: a picture it does not name, or
// names with another time, is judged by its tile copy's own time (a copy gets
// its picture's time when it is made).  A run that makes copies removes the
// record before the first and writes it again after the last, so a run
// killed in between leaves no record that could vouch for a copy it did not
// make.
#ifndef SKIVORA_PICTURES_COPY_RECORD_H_
#define SKIVORA_PICTURES_COPY_RECORD_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace skivora {

// The record's file in the copies' folder, beside the folders of each kind.
inline constexpr std::string_view kCopyRecordFile = "times.txt";

// A copy's name (as in CopyEntry) and its picture's time.
using MadeCopy = std::pair<std::string_view, int64_t>;
// The names are views into the record's text.
using CopyRecord = std::unordered_map<std::string_view, int64_t>;

// The record's text: a first line of its own, then "TIME NAME" per line.
// A name holding a line break is left out (its copies are judged by their
// time).
std::string FormatCopyRecord(const std::vector<MadeCopy>& made);

// The record that `text` holds, its names pointing into `text`; an empty one
// when the text is no record (a first line of another kind, or any line of
// another shape).
CopyRecord ParseCopyRecord(std::string_view text);

}  // namespace skivora

#endif  // SKIVORA_PICTURES_COPY_RECORD_H_
