// Runs a program as a child process and collects what it prints.
#ifndef SKIVORA_TESTS_RUN_PROGRAM_H_
#define SKIVORA_TESTS_RUN_PROGRAM_H_

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace skivora::testing {

struct ProgramResult {
  int exit_code = -1;  // -1 when the program did not exit normally
  std::string out, err;
  long max_rss_kb = 0;  // the most memory the program held, in KiB
};

// Runs `argv` in `cwd` with the environment `env` ("NAME=value" items).
inline ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& cwd,
                                const std::vector<std::string>& env) {
  int out_pipe[2], err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) return {};
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    if (chdir(cwd.c_str()) != 0) _exit(127);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  ProgramResult result;
  // Read both pipes until they close (the outputs here are small).
  for (auto [fd, text] :
       {std::pair{out_pipe[0], &result.out}, std::pair{err_pipe[0], &result.err}}) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text->append(buffer, static_cast<size_t>(n));
    close(fd);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  result.max_rss_kb = usage.ru_maxrss;
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  return result;
}

}  // namespace skivora::testing

#endif  // SKIVORA_TESTS_RUN_PROGRAM_H_
