// Watches a window program from outside: starts it, waits for its window to be mapped and
// painted, then reads what the kernel counts for the process. Nothing in the program under
// test is told that it is being measured.
//
// Usage: ebbmark_window_probe TITLE SETTLE_SECONDS IDLE_SECONDS PROGRAM [ARGUMENT...]
//
// The first frame counts as painted when the pixel three in from the bottom right corner of
// the window titled TITLE, belonging to the started process, is pure red: EBBMARK's picture
// frame, or the rectangle of the bare window program. SETTLE_SECONDS after that frame the
// process's CPU time (in clock ticks, and to the nanosecond) and its peak resident memory are
// read; then, when IDLE_SECONDS is not 0, its wake-ups and CPU time over IDLE_SECONDS more,
// rounded up to whole windows of 59 s, with the wake-ups of each window.
// One line of key=value pairs is printed.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace
{

using Clock = std::chrono::steady_clock;

constexpr auto kPollInterval = std::chrono::milliseconds(1);
constexpr auto kGiveUpAfter = std::chrono::seconds(60);
// The view's repaint period.
constexpr double kIdleWindowSeconds = 59;

// A window can go between two requests; that is no reason to stop watching.
int ignoreError(Display*, XErrorEvent*)
{
    return 0;
}

struct Atoms {
    Atom pid;
    Atom name;
    Atom utf8;
};

bool windowProperty(Display* display, Window window, Atom property, Atom type, std::string* value)
{
    Atom actualType = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &format,
                           &items, &remaining, &data) != Success ||
        !data) {
        return false;
    }
    const bool found = actualType == type;
    if (found) {
        const std::size_t bytes = format == 32 ? items * sizeof(long) : items * (format / 8);
        value->assign(reinterpret_cast<const char*>(data), bytes);
    }
    XFree(data);
    return found;
}

bool belongsTo(Display* display, Window window, const Atoms& atoms, pid_t pid,
               const std::string& title)
{
    std::string pidBytes;
    if (!windowProperty(display, window, atoms.pid, XA_CARDINAL, &pidBytes) ||
        pidBytes.size() < sizeof(long)) {
        return false;
    }
    long windowPid = 0;
    std::memcpy(&windowPid, pidBytes.data(), sizeof windowPid);
    std::string name;
    return windowPid == pid && windowProperty(display, window, atoms.name, atoms.utf8, &name) &&
           name == title;
}

// The mapped top-level window of `pid` titled `title`, or None.
Window findWindow(Display* display, const Atoms& atoms, pid_t pid, const std::string& title)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        return None;
    }
    Window found = None;
    for (unsigned int i = 0; i < count && found == None; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable &&
            belongsTo(display, children[i], atoms, pid, title)) {
            found = children[i];
        }
    }
    if (children) {
        XFree(children);
    }
    return found;
}

bool cornerIsRed(Display* display, Window window, const XWindowAttributes& attributes)
{
    XImage* image = XGetImage(display, window, attributes.width - 3, attributes.height - 3, 1, 1,
                              AllPlanes, ZPixmap);
    if (!image) {
        return false;
    }
    const unsigned long pixel = XGetPixel(image, 0, 0);
    const unsigned long colour = image->red_mask | image->green_mask | image->blue_mask;
    XDestroyImage(image);
    return (pixel & colour) == attributes.visual->red_mask;
}

std::string readFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// User and system time of all threads of the process, in milliseconds, as the kernel counts
// it in clock ticks.
double cpuMilliseconds(pid_t pid)
{
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    // The command name may hold blanks and parentheses; the fields after it do not.
    const std::size_t end = stat.rfind(')');
    if (end == std::string::npos) {
        return -1;
    }
    std::istringstream fields(stat.substr(end + 2));
    std::string field;
    // State is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i < 14; ++i) {
        fields >> field;
    }
    long long userTicks = 0;
    long long systemTicks = 0;
    fields >> userTicks >> systemTicks;
    return double(userTicks + systemTicks) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// The number after `key` in a status file, or -1.
long long statusValue(const std::string& status, const std::string& key)
{
    const std::size_t at = status.find("\n" + key + ":");
    if (at == std::string::npos) {
        return -1;
    }
    return std::atoll(status.c_str() + at + key.size() + 2);
}

// The time that the live threads of the process have run, to the nanosecond, in
// milliseconds: the clock ticks of the counts above are too coarse for a start-up.
double runMilliseconds(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* directory = opendir(tasks.c_str());
    if (!directory) {
        return -1;
    }
    long long nanoseconds = 0;
    while (const dirent* entry = readdir(directory)) {
        if (entry->d_name[0] != '.') {
            nanoseconds += std::atoll(readFile(tasks + '/' + entry->d_name + "/schedstat").c_str());
        }
    }
    closedir(directory);
    return double(nanoseconds) / 1e6;
}

struct Switches {
    long long voluntary = 0;
    long long involuntary = 0;
    int threads = 0;
};

Switches switchesOfAllThreads(pid_t pid)
{
    Switches switches;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* directory = opendir(tasks.c_str());
    if (!directory) {
        return switches;
    }
    while (const dirent* entry = readdir(directory)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        const std::string status = readFile(tasks + '/' + entry->d_name + "/status");
        switches.voluntary += std::max(0LL, statusValue(status, "voluntary_ctxt_switches"));
        switches.involuntary += std::max(0LL, statusValue(status, "nonvoluntary_ctxt_switches"));
        ++switches.threads;
    }
    closedir(directory);
    return switches;
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s TITLE SETTLE_SECONDS IDLE_SECONDS PROGRAM [ARGUMENT...]\n",
                     argv[0]);
        return 2;
    }
    const std::string title = argv[1];
    const double settleSeconds = std::atof(argv[2]);
    const double idleSeconds = std::atof(argv[3]);

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "window_probe: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignoreError);
    const Atoms atoms{XInternAtom(display, "_NET_WM_PID", False),
                      XInternAtom(display, "_NET_WM_NAME", False),
                      XInternAtom(display, "UTF8_STRING", False)};

    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        return 1;
    }
    if (pid == 0) {
        execvp(argv[4], argv + 4);
        std::perror(argv[4]);
        _exit(127);
    }

    Window window = None;
    XWindowAttributes attributes{};
    double mappedMs = -1;
    double paintedMs = -1;
    while (paintedMs < 0) {
        if (Clock::now() - start > kGiveUpAfter || waitpid(pid, nullptr, WNOHANG) == pid) {
            std::fprintf(stderr, "window_probe: no painted window \"%s\" from %s\n", title.c_str(),
                         argv[4]);
            stop(pid);
            return 1;
        }
        if (window == None) {
            window = findWindow(display, atoms, pid, title);
            if (window != None) {
                mappedMs = millisecondsSince(start);
                XGetWindowAttributes(display, window, &attributes);
            }
        }
        if (window != None && cornerIsRed(display, window, attributes)) {
            paintedMs = millisecondsSince(start);
            break;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    const Clock::time_point painted = Clock::now();

    Window child = None;
    int left = 0;
    int top = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &left, &top, &child);
    std::printf("mapped_ms=%.1f first_frame_ms=%.1f geometry=%dx%d+%d+%d", mappedMs, paintedMs,
                attributes.width, attributes.height, left, top);

    std::this_thread::sleep_until(painted + std::chrono::duration<double>(settleSeconds));
    const std::string status = readFile("/proc/" + std::to_string(pid) + "/status");
    std::printf(" cpu_ms=%.0f run_ms=%.1f vmhwm_kb=%lld threads=%lld", cpuMilliseconds(pid),
                runMilliseconds(pid), statusValue(status, "VmHWM"), statusValue(status, "Threads"));

    if (idleSeconds > 0) {
        // Counted in windows of one repaint period each, so that every window holds one
        // repaint of a program on the 59 s timer, and a wake-up of its own shows in the window
        // it falls in.
        const Switches before = switchesOfAllThreads(pid);
        const double cpuBefore = cpuMilliseconds(pid);
        const double runBefore = runMilliseconds(pid);
        const int windows = std::max(1, int(std::ceil(idleSeconds / kIdleWindowSeconds)));
        std::string counts;
        Switches last = before;
        const Clock::time_point idleStart = Clock::now();
        for (int i = 1; i <= windows; ++i) {
            std::this_thread::sleep_until(idleStart +
                                          std::chrono::duration<double>(i * kIdleWindowSeconds));
            const Switches now = switchesOfAllThreads(pid);
            counts += (i > 1 ? "," : "") + std::to_string(now.voluntary - last.voluntary);
            last = now;
        }
        const double cpuAfter = cpuMilliseconds(pid);
        const double runAfter = runMilliseconds(pid);
        std::printf(" idle_seconds=%.0f wakeups=%lld wakeup_windows=%s involuntary=%lld"
                    " idle_cpu_ms=%.0f idle_run_ms=%.2f idle_threads=%d",
                    windows * kIdleWindowSeconds, last.voluntary - before.voluntary, counts.c_str(),
                    last.involuntary - before.involuntary, cpuAfter - cpuBefore,
                    runAfter - runBefore, last.threads);
    }
    std::printf("\n");
    stop(pid);
    XCloseDisplay(display);
    return 0;
}
