// The folder listing behind the argument resolution on POSIX systems: each
// folder is read once per command line.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/descriptor-posix.h"
#include "platform/platform.h"
#include "platform/wildcard.h"

namespace skivora {
namespace {

// The folded hash of `name`, its high bits mixed into the low ones that
// choose a slot.
uint32_t FoldedHash(std::string_view name) {
  const uint32_t hash = Fnv1a(name, true);
  return hash ^ (hash >> 16);
}

bool SameFolded(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

}  // namespace

// One folder's entries, read once: their names one after another in one
// string, each after its length in one byte, and one hash table of their
// offsets by letter-case-folded name.  A name and its length share a cache
// line, where a table of lengths apart would cost a second miss per probe
// (resolving 10,000 arguments took 1.07 times as long).  Their search order
// (".", "..", then the names in byte order) is made and sorted only when a
// wildcard asks.
class TDirectorySearch::Listing {
 public:
  explicit Listing(std::string_view directory) {
    const std::string path(directory.empty() ? "." : directory);
    const FolderReader folder(opendir(path.c_str()));
    if (!folder) return;  // nothing matches in a folder that cannot be read
    // A folder's size is about what its names take or more, so the names
    // are read without their string growing (and copied) on the way.
    struct stat st;
    if (fstat(dirfd(folder.get()), &st) == 0 && st.st_size > 0) {
      names_.reserve(std::min(static_cast<size_t>(st.st_size), size_t{64} << 20));
    }
    Add(".");
    Add("..");
    while (const dirent* entry = readdir(folder.get())) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") Add(name);
    }
    // Half as many slots again as names keeps the runs of taken slots short.
    table_.assign(std::bit_ceil(count_ + count_ / 2), 0);
    const size_t mask = table_.size() - 1;
    for (size_t at = 0; at < names_.size(); at += 1 + Name(at).size()) {
      size_t slot = FoldedHash(Name(at)) & mask;
      while (table_[slot] != 0) slot = (slot + 1) & mask;
      table_[slot] = static_cast<uint32_t>(at) + 1;
    }
  }

  // The entry named `pattern`, else the first in byte order whose name
  // differs from it in the letter case of ASCII letters only.
  std::optional<std::string_view> Find(std::string_view pattern) const {
    if (table_.empty()) return std::nullopt;
    const size_t mask = table_.size() - 1;
    std::optional<std::string_view> best;
    for (size_t slot = FoldedHash(pattern) & mask; table_[slot] != 0; slot = (slot + 1) & mask) {
      const std::string_view name = Name(table_[slot] - 1);
      if (name == pattern) return name;
      if (!SameFolded(name, pattern)) continue;
      if (!best || name < *best) best = name;
    }
    return best;
  }

  // The first entry in search order that `pattern` matches in the letter
  // case as written, else the first that it matches ignoring ASCII case.
  std::optional<std::string_view> FindFirstMatch(std::string_view pattern, const LeadBytes& lead) {
    if (count_ == 0) return std::nullopt;
    if (order_.empty()) {
      order_.reserve(count_);
      for (size_t at = 0; at < names_.size(); at += 1 + Name(at).size()) {
        order_.push_back(static_cast<uint32_t>(at));
      }
      // "." and ".." are the first two entries and stay first.
      std::sort(order_.begin() + 2, order_.end(),
                [this](uint32_t a, uint32_t b) { return Name(a) < Name(b); });
    }
    for (const bool fold_case : {false, true}) {
      for (const uint32_t at : order_) {
        if (MatchWildcard(pattern, Name(at), lead, fold_case)) return Name(at);
      }
    }
    return std::nullopt;
  }

 private:
  static_assert(sizeof(dirent::d_name) <= 256, "a name's length fits in one byte");

  void Add(std::string_view name) {
    if (names_.size() + 1 + name.size() > UINT32_MAX) return;  // beyond what an offset holds
    names_ += static_cast<char>(name.size());
    names_ += name;
    ++count_;
  }

  std::string_view Name(size_t at) const {
    return std::string_view(names_).substr(at + 1, static_cast<unsigned char>(names_[at]));
  }

  std::string names_;            // every name after its length, one after another
  size_t count_ = 0;             // names
  std::vector<uint32_t> table_;  // offset + 1 by folded hash, 0 for a free slot
  std::vector<uint32_t> order_;  // offsets in search order, once a wildcard asked
};

struct TDirectorySearch::Cache {
  std::unordered_map<std::string, std::unique_ptr<Listing>> listings;
  std::string last_directory;
  Listing* last = nullptr;
};

TDirectorySearch::TDirectorySearch() : cache_(std::make_unique<Cache>()) {}
TDirectorySearch::~TDirectorySearch() = default;

std::optional<std::string_view> TDirectorySearch::FindFirst(std::string_view directory,
                                                            std::string_view pattern) {
  Cache& cache = *cache_;
  if (!cache.last || cache.last_directory != directory) {
    cache.last_directory = directory;
    auto& slot = cache.listings[cache.last_directory];
    if (!slot) slot = std::make_unique<Listing>(directory);
    cache.last = slot.get();
  }
  return HasWildcards(pattern) ? cache.last->FindFirstMatch(pattern, SystemPathRules().lead_bytes)
                               : cache.last->Find(pattern);
}

}  // namespace skivora
