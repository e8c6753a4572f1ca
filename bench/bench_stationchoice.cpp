// Choosing a station: the list filtered on each keystroke, the 20 nearest stations, and the
// Station dialog opened and filled with the harmonics file read, all in process; the station
// map painted, panned and zoomed.

#include "app/core/heightunits.h"
#include "app/dialogs/stationdialog.h"
#include "app/dialogs/stationlistmodel.h"
#include "app/dialogs/stationmap.h"
#include "tides/harmonics.h"
#include "tides/stationsearch.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{

// Each keystroke of "boston harbor", then the field cleared.
const std::vector<QString>& keystrokes()
{
    static const std::vector<QString> texts = [] {
        const QString typed = QStringLiteral("boston harbor");
        std::vector<QString> all;
        for (qsizetype length = 1; length <= typed.size(); ++length) {
            all.push_back(typed.left(length));
        }
        all.emplace_back();
        return all;
    }();
    return texts;
}

// Every tide station of the file, `copies` times over, as a world database would hold more.
std::shared_ptr<const tides::StationCatalogue> catalogue(int copies)
{
    static const std::vector<tides::StationInfo> stations = tides::Harmonics().stations();
    std::vector<tides::StationInfo> all;
    all.reserve(stations.size() * static_cast<std::size_t>(copies));
    for (int copy = 0; copy < copies; ++copy) {
        for (tides::StationInfo station : stations) {
            station.longitude = std::fmod(station.longitude + 180 + copy * 7.0, 360) - 180;
            all.push_back(std::move(station));
        }
    }
    return std::make_shared<const tides::StationCatalogue>(std::move(all));
}

// One keystroke in the search field: the model filters and orders the whole list again,
// nearest first from a place.
void StationFilterKeystroke(benchmark::State& state)
{
    StationListModel model(catalogue(static_cast<int>(state.range(0))));
    model.setLocation(tides::GeoPoint{42.35, -71.05});
    std::size_t next = 0;
    for (auto _ : state) {
        model.setQuery(keystrokes()[next]);
        benchmark::DoNotOptimize(model.rowCount());
        next = (next + 1) % keystrokes().size();
    }
    state.counters["stations"] =
        static_cast<double>(catalogue(1)->stations().size()) * static_cast<double>(state.range(0));
}

// The catalogue's index in memory, as --near finds the nearest in it.
void NearestStations(benchmark::State& state)
{
    const tides::Catalogue harmonics({std::string(tides::Harmonics::kDefaultPath)},
                                     tides::StationCache(std::string()));
    double longitude = -180;
    for (auto _ : state) {
        benchmark::DoNotOptimize(harmonics.nearest({42.35, longitude}, 20));
        // A new place each time, as each location does.
        longitude = longitude >= 179 ? -180 : longitude + 1;
    }
}

// From nothing to the dialog on screen with its list and preview: the file read, the
// catalogue made, the controls built and shown.
void StationDialogOpen(benchmark::State& state)
{
    for (auto _ : state) {
        const tides::Catalogue harmonics({std::string(tides::Harmonics::kDefaultPath)});
        StationDialog dialog(harmonics, "Boston, Boston Harbor, Massachusetts", HeightUnits::Feet);
        dialog.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(dialog.previewText());
    }
}

// The map at 800x500 with every station of the catalogue, its land drawn already.
void StationMapPaint(benchmark::State& state)
{
    StationMap map(catalogue(static_cast<int>(state.range(0))));
    map.resize(800, 500);
    QImage image(map.size(), QImage::Format_ARGB32_Premultiplied);
    map.render(&image);
    for (auto _ : state) {
        map.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

// One step of a drag, or one of the wheel, and the map painted again with its land.
void StationMapStep(benchmark::State& state)
{
    StationMap map(catalogue(static_cast<int>(state.range(0))));
    map.resize(800, 500);
    map.zoomAt({400, 250}, 4);
    QImage image(map.size(), QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        if (state.range(1) == 0) {
            map.panBy({step % 20 < 10 ? 12.0 : -12.0, 5});
        } else {
            map.zoomAt({300, 200}, step % 10 < 5 ? 1.5 : 1 / 1.5);
        }
        map.render(&image);
        benchmark::DoNotOptimize(image.constBits());
        ++step;
    }
}

void measured(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kNanosecond);
}

} // namespace

BENCHMARK(StationFilterKeystroke)->Arg(1)->Arg(10)->UseRealTime()->MinTime(0.2)->Apply(measured);
BENCHMARK(NearestStations)->UseRealTime()->MinTime(0.2)->Apply(measured);
BENCHMARK(StationMapPaint)->Arg(1)->Arg(10)->UseRealTime()->MinTime(0.2)->Apply(measured);
// Arguments: copies of the file; 0 a pan, 1 a zoom.
BENCHMARK(StationMapStep)
    ->Args({1, 0})
    ->Args({10, 0})
    ->Args({1, 1})
    ->Args({10, 1})
    ->UseRealTime()
    ->MinTime(0.2)
    ->Apply(measured);
BENCHMARK(StationDialogOpen)->UseRealTime()->Iterations(10)->Apply(measured);
