// The slideshow generator: writes "frame.html", "ss.js" and "nav.html" of one
// slideshow beside the first file of a list, from the templates of the same
// names in the template folder beside the program file.
#ifndef SKIVORA_SLIDESHOW_SLIDESHOW_H_
#define SKIVORA_SLIDESHOW_SLIDESHOW_H_

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "slideshow/bytes.h"

namespace skivora {

// Generates from `files` with the template folder beside the program file.
void MakeSlideShow(const TStringList& files);

// Generates from `files` with the templates in `template_folder` (a folder
// path ending in its separator), splitting paths by `rules`.  An empty list
// reads and writes nothing.  In order: "frame.html" is read, filled and
// written, then "ss.js", then "nav.html" is copied; the first failure ends
// the call and leaves the outputs not yet written untouched.
void MakeSlideShow(const TStringList& files, const std::string& template_folder,
                   const PathRules& rules);

// The template folder for a program at `program_path`.
std::string TemplateFolder(std::string_view program_path, const PathRules& rules);

// Appends to `table` the script line that puts `name` in the images array at
// `position`: images[position] = "name";CR LF.  The bytes of `name` that
// would end or break the script string (", \ and control bytes) are escaped;
// the second byte of a double-byte character never is.
void AppendImageLine(std::string& table, int32_t position, std::string_view name,
                     const LeadBytes& lead);

// Whole-file text transfer.
std::string LoadTextFile(const std::string& path);
std::string ReadStreamText(TFileStream& stream);
void SaveTextFile(std::string_view text, const std::string& path);
void WriteStreamText(std::string_view text, TFileStream& stream);

}  // namespace skivora

#endif  // SKIVORA_SLIDESHOW_SLIDESHOW_H_
