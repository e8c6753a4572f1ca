#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace tides
{

// What a reader process may take before it is stopped.
struct ReaderLimits {
    std::chrono::milliseconds timeout{10000}; // wall-clock time for its whole answer
    int cpuSeconds = 10;
    std::size_t memoryBytes = std::size_t{1} << 30; // address space beyond what it starts with
    int openFiles = 16;
    std::size_t answerBytes = std::size_t{256} << 20;
};

// Runs `read` in a short-lived child process of its own under `limits` and returns what it
// answered. The child shares nothing back but its answer: whatever it does (crash, abort,
// loop, run out of memory), this process goes on. Throws HarmonicsError saying how the child
// failed.
std::string answerOfReader(const std::function<std::string()>& read,
                           const ReaderLimits& limits = {});

} // namespace tides
