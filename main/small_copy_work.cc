#include "main/small_copy_work.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <span>
#include <unordered_set>
#include <utility>

#include "main/error_display.h"
#include "pictures/small_pictures.h"

namespace skivora {

namespace {

// sizes.txt is a few lines, the record a line per picture: a larger file is
// neither.
constexpr size_t kLargestSizesFile = 65536;
constexpr size_t kLargestRecord = size_t{64} << 20;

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
void WriteWhole(const std::string& path, std::string_view bytes) {
  const std::unique_ptr<OutputFile> output = CreateCopyFile(path);
  output->Write(bytes);
  OutputFile* const outputs[] = {output.get()};
  SystemDisk().CommitAll(outputs);
}

// Writes a copy, then gives it its picture's time.
void WriteCopy(const std::string& path, std::string_view bytes, FileTime time) {
  WriteWhole(path, bytes);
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
  entries_.clear();
  jobs_.clear();
  made_.clear();
  record_.clear();
  record_text_.clear();
  up_to_date_.clear();
  next_ = 0;
  stopping_ = false;
  done_ = 0;
  budget_ = std::make_unique<MemoryBudget>(kPictureMemory);
  lead_ = std::thread([this] {
    if (!RunReportingErrors([this] { Plan(); },
                            [this](const Exception& error) { Report(error); })) {
      return;
    }
    if (!jobs_.empty() && !stopping_) {
      std::vector<std::thread> workers;
      for (int i = 0; i < kCopyThreads; ++i) workers.emplace_back([this] { Work(); });
      for (std::thread& worker : workers) worker.join();
      FlushCopies(output_folder_.empty() ? "." : output_folder_);
    }
    // A work stopped while it looked has not seen every picture.
    if (!stopping_ || !made_.empty()) Record();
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
  entries_ = CopyEntries(files_, rules);

  // The pictures' times, asked a batch at a time by a thread of their own
  // from the start, and by this one too once it has listed the copies'
  // folders and read the record.
  std::vector<std::string_view> pictures;
  pictures.reserve(entries_.size());
  for (const CopyEntry& entry : entries_) pictures.push_back(NamePart(entry.original, rules));
  std::vector<std::optional<FileTime>> times(pictures.size());
  std::atomic<size_t> next_batch{0};
  const auto ask_times = [&] {
    constexpr size_t kBatch = 128;
    for (size_t start; (start = next_batch.fetch_add(kBatch)) < pictures.size();) {
      const std::span<const std::string_view> batch =
          std::span(pictures).subspan(start, std::min(kBatch, pictures.size() - start));
      std::ranges::copy(ModificationTimes(output_folder_, batch), times.begin() + start);
    }
  };
  std::jthread asker(ask_times);

  // The copies there are, by name; those of pictures no longer in the
  // slideshow go first.
  std::vector<std::string> names[2];
  std::unordered_set<std::string_view> listed[2];
  for (int k = 0; k < 2; ++k) {
    if (sizes[k] == 0) continue;
    names[k] = RegularFileNames(kinds[k]);
    for (const std::string& leftover : LeftoverCopies(names[k], entries_)) {
      RemoveFile(kinds[k] + leftover);
    }
    listed[k].reserve(names[k].size());
    listed[k].insert(names[k].begin(), names[k].end());
  }
  record_path_ = small + separator + std::string(kCopyRecordFile);
  try {
    record_text_ = SystemDisk().ReadFile(record_path_, kLargestRecord);
    record_ = ParseCopyRecord(record_text_);
  } catch (const Exception&) {
    // No record: each picture's copies are judged by their own time.
  }
  ask_times();
  asker.join();

  // A picture's copies are current when the record names it with the time
  // its file has now.  Otherwise the tile copy's own time tells: copies are
  // written screen first, tile last, each with the picture's time once it is
  // in place, so a tile with its picture's time says that the screen copy
  // beside it was made with it.  Only the last kind asked for is looked at.
  const int last = sizes[0] != 0 ? 0 : 1;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (stopping_) return;
    const CopyEntry& entry = entries_[i];
    const std::optional<FileTime>& time = times[i];
    if (!time) continue;
    bool current = false;
    if (listed[last].contains(entry.name)) {
      const auto recorded = record_.find(entry.name);
      current = (recorded != record_.end() && recorded->second == *time) ||
                ModificationTime(kinds[last] + entry.name) == time;
    }
    Job job{i, *time, {}};
    bool stale = false;
    for (int k = 0; k < 2; ++k) {
      if (sizes[k] != 0 && (!current || !listed[k].contains(entry.name))) {
        job.copies[k] = kinds[k] + entry.name;
        stale = true;
      }
    }
    if (!stale) {
      up_to_date_.emplace_back(entry.name, *time);
      continue;
    }
    if (!IsJpegFile(entry.original)) {
      // A picture that is no JPEG (any more) has no copies.
      for (const std::string& copy : job.copies) {
        if (!copy.empty()) RemoveFile(copy);
      }
      continue;
    }
    jobs_.push_back(std::move(job));
  }
  if (jobs_.empty()) return;
  made_.assign(jobs_.size(), 0);
  MakeFolder(small);
  for (int k = 0; k < 2; ++k) {
    if (sizes[k] != 0) MakeFolder(kinds[k].substr(0, kinds[k].size() - 1));
  }
  // Until it is written again, no record vouches for a copy being made.
  RemoveFile(record_path_);
  record_.clear();
  const std::lock_guard lock(report_);
  listener_->Progress(0, static_cast<int>(jobs_.size()));
}

void SmallCopyWork::Work() {
  while (!stopping_) {
    const size_t i = next_++;
    if (i >= jobs_.size()) return;
    made_[i] = MakeCopies(jobs_[i]);
    Advance();
  }
}

bool SmallCopyWork::MakeCopies(const Job& job) {
  SmallPictures pictures;
  const bool made = RunReportingErrors(
      [&] {
        const std::string& original = entries_[job.entry].original;
        const OpenFile file(std::fopen(original.c_str(), "rb"));
        if (!file) throw EFOpenError(original, errno);
        const CopySizes wanted{job.copies[0].empty() ? 0 : sizes_.tile,
                               job.copies[1].empty() ? 0 : sizes_.screen};
        pictures = MakeSmallPictures(JpegInput{file.get(), {}}, wanted, *budget_, original);
      },
      [this](const Exception& error) { Report(error); });
  if (!made) return false;
  // A failure to write ends the work: the next copies would fail alike.
  return RunReportingErrors(
      [&] {
        if (!job.copies[1].empty()) WriteCopy(job.copies[1], pictures.screen, job.time);
        if (!job.copies[0].empty()) WriteCopy(job.copies[0], pictures.tile, job.time);
      },
      [this](const Exception& error) {
        if (!stopping_.exchange(true)) Report(error);
      });
}

void SmallCopyWork::Record() {
  std::vector<MadeCopy> copies = std::move(up_to_date_);
  for (size_t i = 0; i < made_.size(); ++i) {
    if (made_[i]) copies.emplace_back(entries_[jobs_[i].entry].name, jobs_[i].time);
  }
  if (copies.size() == record_.size() && std::ranges::all_of(copies, [this](const MadeCopy& copy) {
        const auto recorded = record_.find(copy.first);
        return recorded != record_.end() && recorded->second == copy.second;
      })) {
    return;
  }
  // The record only spares the next run some questions to the disk: when it
  // cannot be written, that run asks them.  Its lines go by name, so that the
  // same copies make the same record.
  std::ranges::sort(copies);
  try {
    WriteWhole(record_path_, FormatCopyRecord(copies));
  } catch (const Exception&) {
  }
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
