#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Starts a program (args[0] is its path) with the given descriptors as its standard input,
// output and error (-1 keeps the test's own); throws when it cannot be started.
pid_t SpawnProcess(const std::vector<std::string>& args, int stdinFd, int stdoutFd, int stderrFd);

// What a program that ran to its end left behind.
struct ProgramRun {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};
// Runs the program to its end with empty standard input, keeping what it printed.
ProgramRun RunProgram(const std::vector<std::string>& args);

// The first line a started program prints on the descriptor, without its newline; throws
// when none comes within the seconds given or the program ends first.
std::string ReadFirstLine(int fd, int seconds, const std::string& program);

// A server started for a test: its process, the read end of its standard output (the
// caller's to close) and the first line it printed there, which names where it listens.
struct StartedServer {
    pid_t pid = -1;
    int output = -1;
    std::string firstLine;
};
// Starts the program with its standard error appended to `logPath` and waits (up to 30 s)
// for its first line of output; `program` names it in errors. A server that prints none is
// killed before the error is thrown.
StartedServer StartServer(const std::vector<std::string>& args, const std::string& logPath,
                          const std::string& program);
