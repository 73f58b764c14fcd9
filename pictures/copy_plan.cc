#include "pictures/copy_plan.h"

#include <algorithm>
#include <unordered_set>

namespace skivora {
namespace {

std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = FoldAscii(c);
  return folded;
}

}  // namespace

std::vector<CopyEntry> CopyEntries(const TStringList& files, const PathRules& rules) {
  std::vector<CopyEntry> entries;
  if (files.empty()) return entries;
  const std::string_view folder = DirectoryPart(files[0], rules);
  std::unordered_set<std::string_view> seen;
  for (const std::string& file : files) {
    const std::string_view name = NamePart(file, rules);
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
  std::unordered_set<std::string> named;
  for (const CopyEntry& entry : entries) named.insert(Folded(entry.name));
  std::vector<std::string> leftovers;
  for (const std::string& name : listed) {
    if (name.size() > kCopyExtension.size() && name.ends_with(kCopyExtension) &&
        !named.contains(Folded(name))) {
      leftovers.push_back(name);
    }
  }
  std::sort(leftovers.begin(), leftovers.end());
  return leftovers;
}

}  // namespace skivora
