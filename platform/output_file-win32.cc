// Outputs on Windows: each written to a hidden temporary file beside it,
// made visible and renamed over it at the commit.
#include <vector>

#include "base/errors.h"
#include "platform/system_files.h"
#include "platform/temporary_file-win32.h"
#include "platform/transfer_all.h"

namespace skivora {
namespace {

// Whether the output `path` may be replaced: missing, or one this program
// could create anew with no sharing: not read-only, not a folder, not open in
// another program, and neither hidden nor system, which a create-always open
// with normal attributes refuses.  The rename alone would replace any of
// them, and an administrator's open would succeed on a read-only one.
bool Replaceable(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN |
                    FILE_ATTRIBUTE_SYSTEM)) {
    return false;
  }
  const FileHandle probe(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return probe.Valid();
}

class Win32Output final : public OutputFile {
 public:
  explicit Win32Output(const std::string& path) : path_(path), temporary_(path) {}

  const std::string& Path() const { return path_; }

  void Write(std::string_view bytes) override {
    const HANDLE file = temporary_.Get();
    const size_t written = TransferAll(bytes.size(), [&](size_t done, size_t n) -> size_t {
      DWORD moved = 0;
      return WriteFile(file, bytes.data() + done, static_cast<DWORD>(n), &moved, nullptr) ? moved
                                                                                          : 0;
    });
    if (written != bytes.size()) throw EWriteError(path_);
  }

  // The new content on the disk; the temporary has all its room there.
  void Finish() override {
    if (finished_) return;
    if (!FlushFileBuffers(temporary_.Get())) throw EWriteError(path_);
    finished_ = true;
  }

  // Does for the temporary what can fail before it replaces the output.
  void Ready() {
    if (ready_) return;
    Finish();
    // Marked ready by its name first: shown, it is no longer known for a
    // temporary by the hidden attribute.
    if (!temporary_.MarkReady()) throw EFCreateError(path_);
    // The hidden attribute goes, the others stay (the archive bit tells
    // backups that the output changed); zero times are left as they are.
    const HANDLE file = temporary_.Get();
    FILE_BASIC_INFO basic;
    if (!GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) {
      throw EFCreateError(path_);
    }
    basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN);
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    basic.CreationTime.QuadPart = basic.LastAccessTime.QuadPart = 0;
    basic.LastWriteTime.QuadPart = basic.ChangeTime.QuadPart = 0;
    if (!SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic)) {
      throw EFCreateError(path_);
    }
    if (!temporary_.Close()) throw EWriteError(path_);
    ready_ = true;
  }

  void Replace() {
    if (!temporary_.Replace(path_)) throw EFCreateError(path_);
  }

 private:
  std::string path_;
  TemporaryFile temporary_;
  bool finished_ = false;
  bool ready_ = false;  // visible and closed: only the rename is left
};

}  // namespace

std::unique_ptr<OutputFile> CreateOutputFile(const std::string& path, bool /*flush*/) {
  if (!Replaceable(path)) throw EFCreateError(path);
  return std::make_unique<Win32Output>(path);
}

void CommitOutputFiles(std::span<OutputFile* const> all) {
  // Every output of the system's disk is one of these.
  std::vector<Win32Output*> outputs;
  outputs.reserve(all.size());
  for (OutputFile* output : all) outputs.push_back(static_cast<Win32Output*>(output));

  for (Win32Output* output : outputs) output->Ready();
  // The outputs are checked again last, just before the renames: one opened
  // in another program since its output started fails here, before any
  // output is replaced, rather than at its own rename.
  for (Win32Output* output : outputs) {
    if (!Replaceable(output->Path())) throw EFCreateError(output->Path());
  }
  for (Win32Output* output : outputs) output->Replace();
}

}  // namespace skivora
