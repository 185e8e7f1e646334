#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace lumarick::e2e {

using Environment = std::map<std::string, std::string>;

// The environment of this process as a map, to be adjusted for a child.
Environment currentEnvironment();

struct ExitStatus {
    bool exited = false; // ended through exit(); otherwise killed by `signal`
    int code = -1;
    int signal = 0;

    bool cleanExit() const { return exited && code == 0; }
    std::string describe() const;
};

struct SpawnOptions {
    std::vector<std::string> argv;
    Environment env;
    // stdout and stderr are appended to this file; empty means /dev/null. stdin is always /dev/null.
    std::string logPath;
    // When set, the child gets this descriptor as its fd 3 (for Xvfb -displayfd 3).
    int fd3 = -1;
    // When set, stdout and stderr go to this descriptor instead of logPath.
    int outputFd = -1;
};

// One child process. It is started with PR_SET_PDEATHSIG, so it cannot outlive the test even when the
// test crashes, and the destructor kills and reaps it when it still runs.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool start(const SpawnOptions& options, std::string* error);
    pid_t pid() const { return pid_; }
    const std::string& name() const { return name_; }

    // Reaps the child when it has ended.
    bool running();
    std::optional<ExitStatus> exitStatus() const { return status_; }
    std::optional<ExitStatus> waitForExit(std::chrono::milliseconds timeout);
    bool sendSignal(int signal);
    // SIGTERM, then SIGKILL after `grace`; always reaps.
    void stop(std::chrono::milliseconds grace = std::chrono::milliseconds(3000));
    void kill();

private:
    pid_t pid_ = -1;
    std::string name_;
    std::optional<ExitStatus> status_;
};

struct CommandResult {
    std::optional<ExitStatus> status; // empty when the command was killed at the timeout
    std::string output;               // stdout and stderr

    bool ok() const { return status && status->cleanExit(); }
};

// Runs a command to its end, killing it at the timeout.
CommandResult runCommand(const std::vector<std::string>& argv, const Environment& env,
                         std::chrono::milliseconds timeout);

// Full path of an executable found on PATH, or the name itself when it contains a slash.
std::optional<std::string> findExecutable(const std::string& name);

} // namespace lumarick::e2e
