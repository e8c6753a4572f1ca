// Times command-line programs from outside: starts each RUNS times, the programs taking turns
// run by run so that a busy moment of the machine falls on all of them alike, with their
// output thrown away. Prints, for each program in the order given, one line with the mean
// wall-clock time and CPU time (user and system) of one run, in microseconds, and the most
// memory a run held (its peak resident set), in KiB, as key=value pairs. A run that fails ends the
// probe with status 1.
//
// Usage: ebbmark_command_probe RUNS PROGRAM [ARGUMENT...] [::: PROGRAM [ARGUMENT...]]...

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

struct Program {
    std::vector<char*> argv;
    double wall = 0;
    double cpu = 0;
    long peakKib = 0;
};

double microseconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) * 1e6 + static_cast<double>(time.tv_usec);
}

// One run; false when it could not start or did not exit with status 0.
bool run(Program& program)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execv(program.argv[0], program.argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return false;
    }
    program.wall +=
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    program.cpu += microseconds(usage.ru_utime) + microseconds(usage.ru_stime);
    program.peakKib = std::max(program.peakKib, usage.ru_maxrss);
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fputs("usage: ebbmark_command_probe RUNS PROGRAM [ARGUMENT...] "
                   "[::: PROGRAM [ARGUMENT...]]...\n",
                   stderr);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    std::vector<Program> programs(1);
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], ":::") == 0) {
            programs.back().argv.push_back(nullptr);
            programs.emplace_back();
        } else {
            programs.back().argv.push_back(argv[i]);
        }
    }
    programs.back().argv.push_back(nullptr);
    for (int i = 0; i < runs; ++i) {
        for (Program& program : programs) {
            if (program.argv[0] == nullptr || !run(program)) {
                std::fprintf(stderr, "ebbmark_command_probe: %s failed\n",
                             program.argv[0] ? program.argv[0] : "(no program)");
                return 1;
            }
        }
    }
    for (const Program& program : programs) {
        std::printf("wall_us=%.1f cpu_us=%.1f peak_kib=%ld\n", program.wall / runs,
                    program.cpu / runs, program.peakKib);
    }
    return 0;
}
