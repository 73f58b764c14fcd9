// The slideshow generator: writes "frame.html", "ss.js" and "nav.html" of one
// slideshow beside the first file of a list, from the templates of the same
// names in the template folder beside the program file.
#ifndef SKIVORA_SLIDESHOW_SLIDESHOW_H_
#define SKIVORA_SLIDESHOW_SLIDESHOW_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/disk.h"

namespace skivora {

// Generates from `files` with the templates in `template_folder` (a folder
// path ending in its separator), splitting paths by `rules` and reading and
// writing through `disk`.  An empty list reads and writes nothing.  In
// order: "frame.html" is read, filled and written to a new file, then
// "ss.js", then "nav.html" is copied; then the three new files replace the
// outputs together.  The first failure ends the call, and one before the
// replacements leaves every output as it was.
void MakeSlideShow(const TStringList& files, const std::string& template_folder,
                   const PathRules& rules, DiskInterface& disk);

// The template folder for a program at `program_path`.
std::string TemplateFolder(std::string_view program_path, const PathRules& rules);

// Appends to `table` the script line that puts `name` in the images array at
// `position`: the fill of images[%d] = "%s";CR LF with `position` and the
// name as a script string.
void AppendImageLine(std::string& table, int32_t position, std::string_view name,
                     const PathRules& rules);

// Appends `name` as the content of a double-quoted script string that no
// byte of it can end or break, read by `rules`:
//  - `"` and `\` are written \" and \\, bytes below 0x20 \xHH;
//  - with lead bytes, a lead byte and a following byte of 0x40 or above are
//    one character, copied as they are; a lead byte without one is written
//    \xHH, and so is a byte above 0x7F that is no lead byte when an escape
//    follows it; a pair ending in 0x5C is split (\xHH\\) when an escape
//    follows it or, where the pages may be UTF-8, when it ends the name;
//  - else, where the pages may be UTF-8, valid UTF-8 sequences are copied
//    and each byte of an invalid one is written \uDCXX, a lone low
//    surrogate that keeps the byte;
//  - every other byte (0x7F and above) is copied.
// So a name the system can store comes out as its own bytes: on Windows
// every name the system allows does.
void AppendScriptString(std::string& out, std::string_view name, const PathRules& rules);

// Whole-file text transfer.  A template larger than the largest filled
// text is refused with EOutOfMemory before it is read.
std::string LoadTextFile(const std::string& path, DiskInterface& disk);
// Writes `text` as the new content of `path` and finishes it; the caller puts
// it in place with the disk's CommitAll, together with the other outputs.
std::unique_ptr<OutputFile> SaveTextFile(std::string_view text, const std::string& path,
                                         DiskInterface& disk);
// Writes `text` to `output`; an empty text makes no write request.
void WriteStreamText(std::string_view text, OutputFile& output);

}  // namespace skivora

#endif  // SKIVORA_SLIDESHOW_SLIDESHOW_H_
