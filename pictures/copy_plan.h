// Which pictures of a slideshow get small copies, and what the copies are
// called: the pure part of the copy work (main/small_copy_work.h does it).
#ifndef SKIVORA_PICTURES_COPY_PLAN_H_
#define SKIVORA_PICTURES_COPY_PLAN_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"

namespace skivora {

// The folder of the copies beside the outputs, and its folders for each kind.
inline constexpr std::string_view kSmallFolder = "small";
inline constexpr std::string_view kTileFolder = "tile";
inline constexpr std::string_view kScreenFolder = "screen";
// A copy is named after its picture, as the page names it, with this added.
inline constexpr std::string_view kCopyExtension = ".jpg";
// The longest name a file system of those the slideshows go on takes.
inline constexpr size_t kLongestName = 255;

struct CopyEntry {
  std::string original;  // the picture's path, as in the file list
  std::string name;      // the copy's file name: the picture's name + ".jpg"
};

// The pictures of `files` whose copies the page can find: those in the
// outputs' folder (the folder of the first file; the page knows the others
// by their bare names only), once each, whose copy name fits kLongestName.
std::vector<CopyEntry> CopyEntries(const TStringList& files, const PathRules& rules);

// Of the file names `listed` in a folder of copies, those of exactly a copy's
// shape (ending ".jpg") that no entry names: a run's leftovers to remove.
// Letters are compared without their ASCII case, so a copy is never taken
// for a leftover on a file system that ignores case.
std::vector<std::string> LeftoverCopies(const std::vector<std::string>& listed,
                                        const std::vector<CopyEntry>& entries);

}  // namespace skivora

#endif  // SKIVORA_PICTURES_COPY_PLAN_H_
