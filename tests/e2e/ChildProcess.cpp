/*
 * Launches programs by fork and exec, keeps track of whether they have ended, and collects the
 * output of short commands through a pipe. The parent prepares everything that needs memory
 * allocation before the fork, because the child may then only rearrange descriptors and signals
 * and exec. Afterwards all knowledge of the child's end goes through pid_ and status_: a child is
 * reaped once, by running() or kill(), and its decoded status is kept. The waiting and signalling
 * methods build on running(), so they act on a child that has not been reaped yet.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace lumarick::e2e {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Splits each entry at its first '=', so "A=b=c" gives the key "A" with the value "b=c". An entry
// without '=' is left out.
Environment currentEnvironment()
{
    Environment env;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text(*entry);
        const auto eq = text.find('=');
        if (eq != std::string::npos) {
            env[text.substr(0, eq)] = text.substr(eq + 1);
        }
    }
    return env;
}

std::string ExitStatus::describe() const
{
    std::ostringstream out;
    if (exited) {
        out << "exit code " << code;
    } else {
        out << "killed by signal " << signal << " (" << strsignal(signal) << ")";
    }
    return out.str();
}

// Searches the PATH of this process, not one set in SpawnOptions::env. A name with a slash comes
// back unchecked, so a wrong path shows only when the exec fails.
std::optional<std::string> findExecutable(const std::string& name)
{
    if (name.find('/') != std::string::npos) {
        return name;
    }
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty PATH element means the current directory: ":/bin" tries "./name" first.
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

namespace {

// An exit with code 3 gives exited = true and code 3; a death by SIGKILL leaves exited false and
// code -1, and sets signal to 9.
ExitStatus decode(int waitStatus)
{
    ExitStatus status;
    if (WIFEXITED(waitStatus)) {
        status.exited = true;
        status.code = WEXITSTATUS(waitStatus);
    } else if (WIFSIGNALED(waitStatus)) {
        status.signal = WTERMSIG(waitStatus);
    }
    return status;
}

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void execChild(const char* file, char* const* argv, char* const* envp, int outFd, int fd3,
                            pid_t parent)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before the prctl call, its death signal never comes. A changed parent pid
    // reveals that case.
    if (getppid() != parent) {
        _exit(127);
    }
    // The signal mask and ignored signals survive an exec. Without this reset a program could
    // start deaf to the SIGTERM that stop() sends.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT}) {
        signal(sig, SIG_DFL);
    }
    const int in = open("/dev/null", O_RDONLY);
    if (in < 0 || dup2(in, 0) < 0 || dup2(outFd, 1) < 0 || dup2(outFd, 2) < 0) {
        _exit(127);
    }
    if (fd3 >= 0 && dup2(fd3, 3) < 0) {
        _exit(127);
    }
    execve(file, argv, envp);
    _exit(127);
}

} // namespace

ChildProcess::~ChildProcess()
{
    kill();
}

// True means that the fork succeeded, not that the program runs: a failed exec shows later as exit
// code 127.
bool ChildProcess::start(const SpawnOptions& options, std::string* error)
{
    if (options.argv.empty()) {
        *error = "no command";
        return false;
    }
    name_ = options.argv.front();
    const auto file = findExecutable(options.argv.front());
    if (!file) {
        *error = options.argv.front() + " not found on PATH";
        return false;
    }

    std::vector<std::string> envStrings;
    for (const auto& [key, value] : options.env) {
        envStrings.push_back(key + "=" + value);
    }
    std::vector<char*> argv;
    for (const auto& arg : options.argv) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // Pointers are taken only once envStrings is complete, since a growing vector would move its
    // strings and leave them dangling.
    for (auto& entry : envStrings) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    // A descriptor passed in by the caller stays the caller's to close; only one opened here is
    // closed here.
    int outFd = options.outputFd;
    bool closeOut = false;
    if (outFd < 0) {
        const std::string target = options.logPath.empty() ? "/dev/null" : options.logPath;
        outFd = open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (outFd < 0) {
            *error = "cannot open " + target + ": " + std::strerror(errno);
            return false;
        }
        closeOut = true;
    }
    // Descriptors below 4 would be overwritten by the dup2 calls of the child before being used.
    const int safeOut = fcntl(outFd, F_DUPFD_CLOEXEC, 10);
    const int safeFd3 = options.fd3 >= 0 ? fcntl(options.fd3, F_DUPFD_CLOEXEC, 10) : -1;
    if (closeOut) {
        close(outFd);
    }

    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        execChild(file->c_str(), argv.data(), envp.data(), safeOut, safeFd3, parent);
    }
    close(safeOut);
    if (safeFd3 >= 0) {
        close(safeFd3);
    }
    if (pid < 0) {
        *error = std::string("fork failed: ") + std::strerror(errno);
        return false;
    }
    pid_ = pid;
    // A status left from an earlier child would make running() report the new one as ended.
    status_.reset();
    return true;
}

bool ChildProcess::running()
{
    // Once reaped, the pid may belong to another process, so it is not queried again.
    if (pid_ <= 0 || status_) {
        return false;
    }
    int waitStatus = 0;
    const pid_t result = waitpid(pid_, &waitStatus, WNOHANG);
    if (result == pid_) {
        status_ = decode(waitStatus);
        return false;
    }
    return result == 0;
}

// Polls every 20 ms. An empty result at the timeout leaves the child running; a timeout of 0 still
// checks once.
std::optional<ExitStatus> ChildProcess::waitForExit(std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (running()) {
        if (Clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(20ms);
    }
    return status_;
}

bool ChildProcess::sendSignal(int signal)
{
    return running() && ::kill(pid_, signal) == 0;
}

void ChildProcess::stop(std::chrono::milliseconds grace)
{
    if (sendSignal(SIGTERM) && waitForExit(grace)) {
        return;
    }
    kill();
}

void ChildProcess::kill()
{
    if (running()) {
        ::kill(pid_, SIGKILL);
        // Waits without a time limit, as SIGKILL cannot be caught or ignored.
        int waitStatus = 0;
        if (waitpid(pid_, &waitStatus, 0) == pid_) {
            status_ = decode(waitStatus);
        }
    }
}

CommandResult runCommand(const std::vector<std::string>& argv, const Environment& env,
                         std::chrono::milliseconds timeout)
{
    CommandResult result;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        result.output = "pipe failed";
        return result;
    }
    ChildProcess child;
    std::string error;
    SpawnOptions options{argv, env, {}, -1, fds[1]};
    const bool started = child.start(options, &error);
    // The parent's write end must go, or read() would never see the end of the output.
    close(fds[1]);
    if (!started) {
        close(fds[0]);
        result.output = error;
        return result;
    }
    const auto deadline = Clock::now() + timeout;
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd pfd{fds[0], POLLIN, 0};
        if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0) {
            // Neither a timeout nor an interrupted poll ends the loop here; the deadline check
            // above decides.
            continue;
        }
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            break; // end of output: the command has closed its side
        }
        result.output.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    // A command may close its output before it exits, so it gets the rest of the time. If it still
    // runs then, status stays empty and the destructor of child kills it.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    result.status = child.waitForExit(std::max(left, std::chrono::milliseconds(0)));
    return result;
}

} // namespace lumarick::e2e
