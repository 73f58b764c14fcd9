// The small copies of a slideshow's pictures, made after its outputs in the
// background: the one object every shell uses for them.
//
//   SmallCopyWork work;
//   if (work.Start(files, template_folder, listener)) {  // false: none asked
//     ...                      // the listener hears from the worker threads
//     work.Wait();             // or work.Stop() first, to end it early
//   }
//
// A shell that takes a new drop while copies are made calls Stop() and
// Wait(), then Start() again; the destructor does the same.
#ifndef SKIVORA_MAIN_SMALL_COPY_WORK_H_
#define SKIVORA_MAIN_SMALL_COPY_WORK_H_

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/bytes.h"
#include "base/errors.h"
#include "pictures/copy_plan.h"
#include "pictures/copy_record.h"
#include "pictures/copy_sizes.h"
#include "pictures/memory_budget.h"
#include "platform/platform.h"

namespace skivora {

// What a shell hears of the work.  Its calls come from the work's threads,
// one at a time, never after Wait() returned.
class SmallCopyListener {
 public:
  virtual ~SmallCopyListener() = default;
  // `done` of `total` pictures are through (made, failed or passed over).
  // Called with (0, total) once the work knows its total, when there is
  // something to make, and after each picture.
  virtual void Progress(int done, int total) = 0;
  // A picture whose copies cannot be made (EPictureError, or an error reading
  // it), once for each picture: the work goes on.  Or an error writing a copy
  // (a full disk, a folder that cannot be made): the work ends after it.
  virtual void Failed(const Exception& error) = 0;
};

// The number of threads that make copies.
inline constexpr int kCopyThreads = 2;

// The file that asks for copies in a template folder.
inline constexpr char kSizesFile[] = "sizes.txt";

class SmallCopyWork {
 public:
  SmallCopyWork() = default;
  ~SmallCopyWork();
  SmallCopyWork(const SmallCopyWork&) = delete;
  SmallCopyWork& operator=(const SmallCopyWork&) = delete;

  // Starts making the copies that the template folder's sizes.txt asks for,
  // of the pictures of `files` (the list the outputs were just made from),
  // and returns at once.  Returns false, having started nothing, when the
  // folder asks for none (no sizes.txt): nothing else is read then.  A work
  // still running is stopped first.
  bool Start(const TStringList& files, const std::string& template_folder,
             SmallCopyListener& listener);
  // Asks the work to end: no picture is begun after it, and the ones being
  // made end whole or not at all.  Returns at once.
  void Stop();
  // Waits until the work has ended.
  void Wait();

 private:
  // One picture whose copies are missing or older than it.
  struct Job {
    size_t entry = 0;  // in entries_
    FileTime time = 0;
    // The tile's and the screen copy's paths, each only when it is to be made.
    std::string copies[2];
  };
  void Plan();
  void Work();
  // Makes the job's copies; true when all are in place.
  bool MakeCopies(const Job& job);
  // Writes the record of the copies in place when it is not what was read.
  void Record();
  void Report(const Exception& error);
  void Advance();

  TStringList files_;
  std::string output_folder_;
  CopySizes sizes_;
  SmallCopyListener* listener_ = nullptr;
  std::vector<CopyEntry> entries_;
  std::vector<Job> jobs_;
  std::vector<char> made_;  // for each job, whether its copies were made
  std::string record_path_;
  std::string record_text_;
  CopyRecord record_;                 // the record as it was read
  std::vector<MadeCopy> up_to_date_;  // the pictures whose copies are current
  std::atomic<size_t> next_{0};
  std::atomic<bool> stopping_{false};
  int done_ = 0;
  std::mutex report_;  // one listener call at a time
  std::unique_ptr<MemoryBudget> budget_;
  std::thread lead_;
};

}  // namespace skivora

#endif  // SKIVORA_MAIN_SMALL_COPY_WORK_H_
