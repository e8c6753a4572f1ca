#include "tides/readerprocess.h"
#include "tides/descriptorwrite.h"
#include "tides/station.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace tides
{

namespace
{

// The child's end of the pipe, once every other descriptor is closed.
constexpr int kAnswerDescriptor = 3;

void setLimit(int resource, rlim_t value)
{
    const rlimit limit{value, value};
    setrlimit(resource, &limit);
}

// The child's address space as it starts: what it inherits counts against nothing.
rlim_t addressSpaceInUse()
{
    const int statm = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (statm < 0) {
        return 0;
    }
    std::string text(64, '\0');
    const ssize_t size = ::read(statm, text.data(), text.size() - 1);
    ::close(statm);
    rlim_t pages = 0;
    for (ssize_t i = 0; i < size && text[i] >= '0' && text[i] <= '9'; ++i) {
        pages = pages * 10 + static_cast<rlim_t>(text[i] - '0');
    }
    return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

[[noreturn]] void runChild(int answer, const std::function<std::string()>& read,
                           const ReaderLimits& limits)
{
    // Only the answer's pipe stays open: the child can reach none of the parent's files,
    // windows or terminals, and says nothing on them.
    if (answer != kAnswerDescriptor) {
        dup2(answer, kAnswerDescriptor);
    }
    const int nothing = ::open("/dev/null", O_RDWR);
    for (int standard = 0; standard < 3; ++standard) {
        dup2(nothing, standard);
    }
    close_range(kAnswerDescriptor + 1, ~0U, 0);
    // A crash ends the child quietly, with no core file and no handler of the parent's.
    for (const int signal : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGPIPE, SIGTERM}) {
        std::signal(signal, SIG_DFL);
    }
    setLimit(RLIMIT_CORE, 0);
    setLimit(RLIMIT_CPU, static_cast<rlim_t>(limits.cpuSeconds));
    setLimit(RLIMIT_NOFILE, static_cast<rlim_t>(limits.openFiles));
    setLimit(RLIMIT_AS, addressSpaceInUse() + limits.memoryBytes);
    int status = 1;
    try {
        status = writeAll(kAnswerDescriptor, read()) ? 0 : 1;
    } catch (...) {
        status = 2;
    }
    // Nothing of the parent's (buffers, handlers at exit) runs in the child.
    _exit(status);
}

std::string signalName(int signal)
{
    const char* description = strsignal(signal);
    return description ? std::string(description) : "signal " + std::to_string(signal);
}

// The child's answer as it comes, until it closes it; `failure` says why it was cut off.
std::string answerFrom(int fd, std::chrono::steady_clock::time_point deadline,
                       const ReaderLimits& limits, std::string& failure)
{
    std::string answer;
    // Read straight into the answer; its pieces come in chunks of this size. (Heap storage for
    // the answer and the poll set also gives every build the same calls of the C library, with
    // or without a sanitizer, which the package's checks of fortified calls rely on.)
    constexpr std::size_t kChunk = 64 * 1024;
    std::vector<pollfd> waiting{{fd, POLLIN, 0}};
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            failure = "its reader took longer than " +
                      (limits.timeout.count() % 1000 == 0
                           ? std::to_string(limits.timeout.count() / 1000) + " s"
                           : std::to_string(limits.timeout.count()) + " ms");
            return answer;
        }
        const int ready = poll(waiting.data(), waiting.size(), static_cast<int>(left.count()));
        if (ready <= 0) {
            continue;
        }
        const std::size_t before = answer.size();
        answer.resize(before + kChunk);
        const ssize_t size = ::read(fd, answer.data() + before, kChunk);
        const int error = errno;
        answer.resize(before + static_cast<std::size_t>(std::max<ssize_t>(size, 0)));
        if (size < 0 && error == EINTR) {
            continue;
        }
        if (size <= 0) {
            return answer;
        }
        if (answer.size() > limits.answerBytes) {
            failure = "its reader's answer is too long";
            return answer;
        }
    }
}

// The child's status once it ended: a child that closed its answer may still run, and has
// until the deadline to end; one that fails is stopped.
int endOf(pid_t child, std::chrono::steady_clock::time_point deadline, std::string& failure)
{
    int status = 0;
    while (failure.empty()) {
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child || (ended < 0 && errno != EINTR)) {
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            failure = "its reader did not end";
            break;
        }
        usleep(1000);
    }
    if (!failure.empty()) {
        kill(child, SIGKILL);
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    return status;
}

} // namespace

std::string answerOfReader(const std::function<std::string()>& read, const ReaderLimits& limits)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        throw HarmonicsError(std::string("cannot start its reader: ") + std::strerror(errno));
    }
    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        ::close(ends[0]);
        ::close(ends[1]);
        throw HarmonicsError(std::string("cannot start its reader: ") + std::strerror(error));
    }
    if (child == 0) {
        ::close(ends[0]);
        runChild(ends[1], read, limits);
    }
    ::close(ends[1]);

    const auto deadline = std::chrono::steady_clock::now() + limits.timeout;
    std::string failure;
    std::string answer = answerFrom(ends[0], deadline, limits, failure);
    ::close(ends[0]);
    const int status = endOf(child, deadline, failure);
    if (!failure.empty()) {
        throw HarmonicsError(failure);
    }
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        throw HarmonicsError(signal == SIGXCPU || signal == SIGKILL
                                 ? "its reader ran out of time"
                                 : "its reader stopped: " + signalName(signal));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw HarmonicsError("its reader failed (status " +
                             std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
    }
    return answer;
}

} // namespace tides
