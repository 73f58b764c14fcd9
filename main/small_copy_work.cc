#include "main/small_copy_work.h"

#include <cerrno>
#include <cstdio>
#include <unordered_map>
#include <utility>

#include "main/error_display.h"
#include "pictures/small_pictures.h"

namespace skivora {

namespace {

// sizes.txt is a few lines; a larger file is no sizes file.
constexpr size_t kLargestSizesFile = 65536;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using OpenFile = std::unique_ptr<std::FILE, FileCloser>;

// True when the file `path` starts as a JPEG does.
bool IsJpegFile(const std::string& path) {
  const OpenFile file(std::fopen(path.c_str(), "rb"));
  char head[3];
  return file && std::fread(head, 1, sizeof head, file.get()) == sizeof head &&
         LooksLikeJpeg(std::string_view(head, sizeof head));
}

// Writes `bytes` as the file `path` with the outputs' care: a new file
// renamed into place.  Raises the disk's errors.
void WriteCopy(const std::string& path, std::string_view bytes, FileTime time) {
  const std::unique_ptr<OutputFile> output = CreateCopyFile(path);
  output->Write(bytes);
  OutputFile* const outputs[] = {output.get()};
  SystemDisk().CommitAll(outputs);
  // A copy whose time cannot be set is made again by the next run.
  SetModificationTime(path, time);
}

}  // namespace

SmallCopyWork::~SmallCopyWork() {
  Stop();
  Wait();
}

bool SmallCopyWork::Start(const TStringList& files, const std::string& template_folder,
                          SmallCopyListener& listener) {
  Stop();
  Wait();
  if (files.empty()) return false;
  std::string text;
  try {
    text = SystemDisk().ReadFile(template_folder + kSizesFile, kLargestSizesFile);
  } catch (const Exception&) {
    return false;
  }
  sizes_ = ParseCopySizes(text);
  if (!sizes_.Any()) return false;
  files_ = files;
  listener_ = &listener;
  jobs_.clear();
  next_ = 0;
  stopping_ = false;
  done_ = 0;
  budget_ = std::make_unique<MemoryBudget>(kPictureMemory);
  lead_ = std::thread([this] {
    if (!RunReportingErrors([this] { Plan(); },
                            [this](const Exception& error) { Report(error); })) {
      return;
    }
    if (jobs_.empty() || stopping_) return;
    std::vector<std::thread> workers;
    for (int i = 0; i < kCopyThreads; ++i) workers.emplace_back([this] { Work(); });
    for (std::thread& worker : workers) worker.join();
    FlushCopies(output_folder_.empty() ? "." : output_folder_);
  });
  return true;
}

void SmallCopyWork::Stop() { stopping_ = true; }

void SmallCopyWork::Wait() {
  if (lead_.joinable()) lead_.join();
}

void SmallCopyWork::Plan() {
  const PathRules& rules = SystemPathRules();
  const std::string separator(1, rules.separator);
  output_folder_ = DirectoryPart(files_[0], rules);
  const std::string small = output_folder_ + std::string(kSmallFolder);
  const int sizes[2] = {sizes_.tile, sizes_.screen};
  const std::string kinds[2] = {small + separator + std::string(kTileFolder) + separator,
                                small + separator + std::string(kScreenFolder) + separator};
  const std::vector<CopyEntry> entries = CopyEntries(files_, rules);

  // The copies there are, by name; those of pictures no longer in the
  // slideshow go first.  A picture's copies are written screen first, tile
  // last, each with the picture's time once it is in place: a tile with its
  // picture's time says that the screen copy beside it was made with it, so
  // only the last kind asked for is looked at for its time.
  const int last = sizes[0] != 0 ? 0 : 1;
  std::unordered_map<std::string, FileTime> existing[2];
  for (int k = 0; k < 2; ++k) {
    if (sizes[k] == 0) continue;
    std::vector<std::string> names;
    for (FolderFile& file : RegularFiles(kinds[k], k == last)) {
      names.push_back(file.name);
      existing[k].emplace(std::move(file.name), file.time);
    }
    for (const std::string& leftover : LeftoverCopies(names, entries)) {
      RemoveFile(kinds[k] + leftover);
    }
  }

  for (const CopyEntry& entry : entries) {
    if (stopping_) return;
    const std::optional<FileTime> time = ModificationTime(entry.original);
    if (!time) continue;
    Job job;
    const auto mark = existing[last].find(entry.name);
    const bool current = mark != existing[last].end() && mark->second == *time;
    bool stale = false;
    for (int k = 0; k < 2; ++k) {
      if (sizes[k] != 0 && (!current || !existing[k].contains(entry.name))) {
        job.copies[k] = kinds[k] + entry.name;
        stale = true;
      }
    }
    if (!stale) continue;
    if (!IsJpegFile(entry.original)) {
      // A picture that is no JPEG (any more) has no copies.
      for (const std::string& copy : job.copies) {
        if (!copy.empty()) RemoveFile(copy);
      }
      continue;
    }
    job.original = entry.original;
    job.time = *time;
    jobs_.push_back(std::move(job));
  }
  if (jobs_.empty()) return;
  MakeFolder(small);
  for (int k = 0; k < 2; ++k) {
    if (sizes[k] != 0) MakeFolder(kinds[k].substr(0, kinds[k].size() - 1));
  }
  const std::lock_guard lock(report_);
  listener_->Progress(0, static_cast<int>(jobs_.size()));
}

void SmallCopyWork::Work() {
  while (!stopping_) {
    const size_t i = next_++;
    if (i >= jobs_.size()) return;
    MakeCopies(jobs_[i]);
    Advance();
  }
}

void SmallCopyWork::MakeCopies(const Job& job) {
  SmallPictures pictures;
  const bool made = RunReportingErrors(
      [&] {
        const OpenFile file(std::fopen(job.original.c_str(), "rb"));
        if (!file) throw EFOpenError(job.original, errno);
        const CopySizes wanted{job.copies[0].empty() ? 0 : sizes_.tile,
                               job.copies[1].empty() ? 0 : sizes_.screen};
        pictures = MakeSmallPictures(JpegInput{file.get(), {}}, wanted, *budget_, job.original);
      },
      [this](const Exception& error) { Report(error); });
  if (!made) return;
  // A failure to write ends the work: the next copies would fail alike.
  RunReportingErrors(
      [&] {
        if (!job.copies[1].empty()) WriteCopy(job.copies[1], pictures.screen, job.time);
        if (!job.copies[0].empty()) WriteCopy(job.copies[0], pictures.tile, job.time);
      },
      [this](const Exception& error) {
        if (!stopping_.exchange(true)) Report(error);
      });
}

void SmallCopyWork::Report(const Exception& error) {
  const std::lock_guard lock(report_);
  listener_->Failed(error);
}

void SmallCopyWork::Advance() {
  const std::lock_guard lock(report_);
  ++done_;
  listener_->Progress(done_, static_cast<int>(jobs_.size()));
}

}  // namespace skivora
