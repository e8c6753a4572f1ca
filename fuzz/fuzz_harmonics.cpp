// Any bytes as a harmonics file, read as the program reads one: its index and its first
// station's constants through the reader process, then a day of the station's tides. The same
// bytes also go straight to the checks of the reader's answers, as a reader gone wrong could
// write them, and of the catalogue's index, as a damaged cache file could hold it.
//
// Whatever the reader process does with the file (crash, abort, hang, answer nonsense), this
// process must go on: every failure is a HarmonicsError, and nothing else may happen here.

#include "tides/catalogueindex.h"
#include "tides/harmonics.h"
#include "tides/stationrecords.h"
#include "tides/texts.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace
{

const pid_t fuzzer = ::getpid();

const std::string& filePath()
{
    static const std::string path = [] {
        const char* temporary = std::getenv("TMPDIR");
        return std::string(temporary && *temporary ? temporary : "/tmp") + "/fuzz_harmonics." +
               std::to_string(::getpid()) + ".tcd";
    }();
    return path;
}

void readAsAnswers(std::string_view bytes)
{
    try {
        tides::decodeIndex(bytes);
    } catch (const tides::HarmonicsError&) {
    }
    try {
        tides::decodeConstants(bytes);
    } catch (const tides::HarmonicsError&) {
    }
    try {
        tides::decodeCurrent(bytes);
    } catch (const tides::HarmonicsError&) {
    }
}

void readAsCatalogueIndex(std::string_view bytes)
{
    try {
        const tides::CatalogueIndex index(bytes, {"small-file"});
        for (std::size_t station = 0; station < index.size() && station < 64; ++station) {
            const tides::CatalogueIndex::ShownStation shown = index.shown(station);
            if (!shown.info.reference) {
                index.info(index.referenceOf(shown.record));
            }
            index.find(0, shown.info.record);
        }
        index.named(tides::foldedText("Pier 22\u00BD, Testing Bay"));
        for (const std::size_t station : index.containing("testing")) {
            index.shown(station);
        }
        index.nearest({37.8, -122.4}, 3);
    } catch (const tides::CatalogueIndexError&) {
    }
}

void readAsFile(std::string_view bytes)
{
    {
        std::ofstream file(filePath(), std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // No cache: every input goes through the reader.
    const tides::Harmonics harmonics(filePath(), tides::StationCache(std::string()));
    try {
        const std::vector<tides::StationInfo> stations = harmonics.stations();
        if (stations.empty()) {
            return;
        }
        const tides::Station station = harmonics.station(stations.front());
        using namespace std::chrono;
        const tides::Instant start{sys_days{year{station.info().firstYear} / 6 / 1}};
        station.extremes(start, start + days{1});
        station.level(start);
    } catch (const tides::HarmonicsError&) {
    }
}

} // namespace

// libtcd overrunning its buffers inside a reader process is the damage the process contains:
// AddressSanitizer ends that process quietly instead of reporting it as the fuzzer's crash.
// A report in this process goes on as usual.
extern "C" void __asan_on_error()
{
    if (::getpid() != fuzzer) {
        _exit(1);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    readAsAnswers(bytes);
    readAsCatalogueIndex(bytes);
    readAsFile(bytes);
    return 0;
}
