// Templates read whole on Windows.
#include "base/errors.h"
#include "platform/file_handle-win32.h"
#include "platform/system_files.h"
#include "platform/transfer_all.h"

namespace skivora {

std::string ReadWholeFile(const std::string& path, size_t limit) {
  // Others may read the template while it is open, but nobody may write it.
  const FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // A folder fails here too: CreateFileA opens one only with FILE_FLAG_BACKUP_SEMANTICS.
  if (!file.Valid()) throw EFOpenError(path);
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.Get(), &size)) throw EReadError(path);
  if (size.QuadPart <= 0) return {};
  // Compared before the text is allocated: with a limit of 4, a file of 4 bytes is read and one of
  // 5 raises EOutOfMemory.
  if (static_cast<uint64_t>(size.QuadPart) > limit) throw EOutOfMemory();
  std::string text(static_cast<size_t>(size.QuadPart), '\0');
  const size_t read_count = TransferAll(text.size(), [&](size_t done, size_t n) -> size_t {
    DWORD moved = 0;
    // A failed call counts as 0 bytes, just as the end of the file does, so both leave the total
    // short and raise EReadError below.
    return ReadFile(file.Get(), text.data() + done, static_cast<DWORD>(n), &moved, nullptr) ? moved
                                                                                            : 0;
  });
  if (read_count != text.size()) throw EReadError(path);
  return text;
}

}  // namespace skivora
