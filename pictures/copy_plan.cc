/*
 * Decides which pictures get a copy and which files in a copy folder no longer belong to one. Both
 * functions work on names alone and touch no file; the entries that CopyEntries returns are what
 * LeftoverCopies checks a folder's listing against.
 */
#include "pictures/copy_plan.h"

#include <algorithm>
#include <unordered_set>

namespace skivora {
namespace {

// Names compared without their ASCII letters' case.
struct FoldedHash {
  // Must fold case just as FoldedEqual does, since the set finds a name only if equal names hash
  // alike.
  size_t operator()(std::string_view name) const { return Fnv1a(name, true); }
};
struct FoldedEqual {
  bool operator()(std::string_view a, std::string_view b) const {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return FoldAscii(x) == FoldAscii(y);
           });
  }
};

}  // namespace

std::vector<CopyEntry> CopyEntries(const TStringList& files, const PathRules& rules) {
  std::vector<CopyEntry> entries;
  if (files.empty()) return entries;
  entries.reserve(files.size());
  const std::string_view folder = DirectoryPart(files[0], rules);
  std::unordered_set<std::string_view> seen(files.size());
  for (const std::string& file : files) {
    const std::string_view name = NamePart(file, rules);
    // The insert comes last, so a picture rejected for its folder or length never claims a name
    // that a later one could use.
    if (DirectoryPart(file, rules) != folder || name.empty() ||
        name.size() + kCopyExtension.size() > kLongestName || !seen.insert(name).second) {
      continue;
    }
    entries.push_back({file, std::string(name) + std::string(kCopyExtension)});
  }
  return entries;
}

std::vector<std::string> LeftoverCopies(const std::vector<std::string>& listed,
                                        const std::vector<CopyEntry>& entries) {
  std::unordered_set<std::string_view, FoldedHash, FoldedEqual> named(entries.size());
  for (const CopyEntry& entry : entries) named.insert(entry.name);
  std::vector<std::string> leftovers;
  for (const std::string& name : listed) {
    // The ending is matched with its case, so "x.JPG" is left alone, and so is a bare ".jpg".
    if (name.size() > kCopyExtension.size() && name.ends_with(kCopyExtension) &&
        !named.contains(name)) {
      leftovers.push_back(name);
    }
  }
  std::sort(leftovers.begin(), leftovers.end());
  return leftovers;
}

}  // namespace skivora
