// Times a command-line program from outside: starts it RUNS times, one after another, with
// its output thrown away, and prints the mean wall-clock time and CPU time (user and system)
// of one run, in microseconds, as one line of key=value
// pairs; a run that fails ends the probe with status 1.
//
// Usage: ebbmark_command_probe RUNS PROGRAM [ARGUMENT...]

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace
{

double microseconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) * 1e6 + static_cast<double>(time.tv_usec);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fputs("usage: ebbmark_command_probe RUNS PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    double wall = 0;
    double cpu = 0;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            execv(argv[2], argv + 2);
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "ebbmark_command_probe: %s failed\n", argv[2]);
            return 1;
        }
        wall += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count();
        cpu += microseconds(usage.ru_utime) + microseconds(usage.ru_stime);
    }
    std::printf("wall_us=%.1f cpu_us=%.1f\n", wall / runs, cpu / runs);
    return 0;
}
