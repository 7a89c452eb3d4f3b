/*
 * Runs other programs for the tests, either to their end with the output collected or as servers
 * left running. Both ways start the child through SpawnProcess. A run to the end sends output to
 * files and reads them once the child has been waited for; a server writes to a pipe instead, and
 * its first line has to arrive before a deadline.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/TempDir.h"

extern char** environ;

// Each dup2 happens in the child and makes a copy without close-on-exec, so descriptors opened
// with O_CLOEXEC reach the program only as 0, 1 and 2. The caller's own descriptors stay open, on
// failure too, and are the caller's to close.
pid_t SpawnProcess(const std::vector<std::string>& args, int stdinFd, int stdoutFd, int stderrFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdinFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    if (stderrFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stderrFd, 2);
    // These pointers borrow from `args`, which must stay unchanged until posix_spawn returns; the
    // closing null ends the list.
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        throw std::runtime_error("could not start " + args[0]);
    return pid;
}

namespace {

std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& args) {
    // Files rather than pipes: a program that prints much cannot block on a full pipe.
    TempDir folder("tavrin-run");
    const auto outPath = folder / "out";
    const auto errPath = folder / "err";
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ProgramRun run;
    try {
        // Checked inside the try so that whichever of the three did open gets closed.
        if (in < 0 || out < 0 || err < 0)
            throw std::runtime_error("could not open the output files of " + args[0]);
        const pid_t child = SpawnProcess(args, in, out, err);
        int status = 0;
        waitpid(child, &status, 0);
        // A child ended by a signal skips this and keeps the exitCode of -1.
        if (WIFEXITED(status))
            run.exitCode = WEXITSTATUS(status);
    } catch (...) {
        for (int fd : {in, out, err})
            if (fd >= 0)
                close(fd);
        throw;
    }
    for (int fd : {in, out, err})
        close(fd);
    // Read before returning, since `folder` deletes both files when it goes out of scope.
    run.out = ReadWhole(outPath);
    run.err = ReadWhole(errPath);
    return run;
}

std::string ReadFirstLine(int fd, int seconds, const std::string& program) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (line.find('\n') == std::string::npos) {
        // Worked out anew each turn, so a program that sends its line in small pieces cannot
        // stretch the wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            throw std::runtime_error(program + " did not say where it listens");
        char buffer[256];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            throw std::runtime_error(program + " ended before it listened");
        line.append(buffer, static_cast<std::size_t>(got));
    }
    // Bytes that came after the newline in the same read are dropped: "port 1\nready" gives "port
    // 1".
    line.resize(line.find('\n'));
    return line;
}

StartedServer StartServer(const std::vector<std::string>& args, const std::string& logPath,
                          const std::string& program) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    const int logFd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    StartedServer started;
    try {
        started.pid = SpawnProcess(args, -1, pipeFds[1], logFd);
    } catch (...) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        if (logFd >= 0)
            close(logFd);
        throw;
    }
    // With the parent's write end closed, read returns 0 once the child's copies are gone;
    // otherwise a server that died early would be noticed only at the time-out.
    close(pipeFds[1]);
    if (logFd >= 0)
        close(logFd);
    started.output = pipeFds[0];
    try {
        started.firstLine = ReadFirstLine(started.output, 30, program);
    } catch (...) {
        // A server that never said where it listens is of no use to the test: not left behind.
        kill(started.pid, SIGKILL);
        waitpid(started.pid, nullptr, 0);
        close(started.output);
        throw;
    }
    return started;
}
