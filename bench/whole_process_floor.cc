// The system work of one command-line run of the program, without the
// program's own: what the whole-process benchmark can cost at the least.
// Built once for each stage, each adding to the one before:
//   1  read the first file's folder whole, as the program reads it;
//   2  read the three templates and write the three outputs beside the
//      first file through the program's own file streams, the script about
//      as long as the program's;
//   3  read every argument once.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/platform.h"

#ifndef SKIVORA_FLOOR_STAGE
#error "SKIVORA_FLOOR_STAGE names the stage the build makes"
#endif

int main(int argc, char** argv) {
  using namespace skivora;
  if (argc < 2) return 1;
  const std::string first = argv[1];
  const std::string folder(DirectoryPart(first, SystemPathRules()));
  size_t argument_bytes = 0;
  if (SKIVORA_FLOOR_STAGE >= 3) {
    for (int i = 1; i < argc; ++i) argument_bytes += std::strlen(argv[i]);
  }

  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 1;
  static char records[32 * 1024];
  while (getdents64(fd, records, sizeof records) > 0) {
  }
  close(fd);
  if (SKIVORA_FLOOR_STAGE < 2) return 0;

  const std::string program = ProgramFilePath();
  const std::string templates =
      std::string(DirectoryPart(program, SystemPathRules())) + "template/";
  static char chunk[32 * 1024];
  std::memset(chunk, 'x', sizeof chunk);
  for (const char* name : {"frame.html", "ss.js", "nav.html"}) {
    const std::string text = SystemDisk().ReadFile(templates + name, SIZE_MAX);
    const std::unique_ptr<OutputFile> out = SystemDisk().CreateOutput(folder + name);
    out->Write(text);
    // An image line takes about 34 bytes.
    for (size_t left = std::strcmp(name, "ss.js") == 0 ? 34 * size_t(argc - 1) : 0; left > 0;) {
      const size_t n = std::min(left, sizeof chunk);
      out->Write(std::string_view(chunk, n));
      left -= n;
    }
    OutputFile* const one[] = {out.get()};
    SystemDisk().CommitAll(one);
  }
  return argument_bytes == 1;
}
