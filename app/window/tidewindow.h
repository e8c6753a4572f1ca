#pragma once

#include "app/core/levelwindow.h"
#include "app/core/settings.h"
#include "app/core/tidedays.h"
#include "tides/current.h"

#include <QBasicTimer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPrinter;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TideChartView;
class TideMonthView;
struct TideChart;

namespace tides
{
class Station;
}

// The tide window: the curve of one, three or seven days from a midnight, their highs and
// lows in a table, sunrise, sunset and the moon's quarters, for the station the clock follows
// or for its one-tide model; or a current station's speed, slacks and maxima, until it is
// switched back to the tides. While shown it looks at the clock once a minute: the line of the
// present moves, and the days are made again only when what they come from changed.
class TideWindow : public QWidget
{
    Q_OBJECT

public:
    // The station the clock follows at the moment, null for none.
    using StationProvider = std::function<const tides::Station*()>;
    // The unit the heights are shown in at the moment.
    using UnitsProvider = std::function<HeightUnits()>;
    static constexpr int kRefreshMilliseconds = 60 * 1000;
    static constexpr int kDayChoices[] = {1, 3, 7};

    TideWindow(StationProvider station, UnitsProvider units, QWidget* parent = nullptr);
    // Whether Brest's coefficient is shown outside France too, at the moment (else only there).
    void SetCoefficientEverywhere(std::function<bool()> everywhere);

    // Computes the days again from the clock and the station, keeping the days asked for.
    void Refresh();
    void ShowPreviousDay();
    void ShowNextDay();
    void ShowToday();
    void SetDayCount(int days);
    // Shows the current station instead of the tides, from the moment's day.
    void ShowCurrent(const tides::CurrentStation& station);
    // Back to the tides of the followed station (or the one-tide model).
    void ShowTides();
    const std::optional<tides::CurrentStation>& Current() const { return m_current; }
    // What the Currents button does while the tides are shown.
    void SetCurrentChooser(std::function<void()> choose);

    int DayCount() const { return m_dayCount; }
    const TideDays& Days() const { return m_days; }
    TideChartView* Chart() const { return m_chart; }
    QTableWidget* Table() const { return m_table; }
    QLabel* Caption() const { return m_caption; }
    // The month view beside the curve: the tide book's month of the moment, a page that
    // Print... prints; the day keys move it by a month while it is shown.
    TideMonthView* MonthView() const { return m_month; }
    void ShowMonth(bool month);
    bool ShowingMonth() const;
    // The month view's page on `printer`, on the locale's paper.
    void PrintMonthOn(QPrinter& printer) const;
    // The table's selected rows as text, as Copy puts them on the clipboard.
    QString SelectedText() const;
    bool IsRefreshing() const { return m_refreshTimer.isActive(); }
    // When the water is below or above a level (none: no windows), as the controls set it:
    // the level in the units shown, or for the one-tide model a percentage of the range.
    void SetLevelWindow(std::optional<tides::LevelSide> side, double level, bool daylightOnly);
    // The level windows as the controls set them, for the settings file.
    Settings::LevelChoice LevelWindowChoice() const;

signals:
    // The user changed the level windows: said once the changes rest a moment (a drag).
    void levelWindowChosen();

public:
    const std::vector<LevelWindow>& LevelWindows() const { return m_windows; }
    // The windows, moonrises and moonsets, springs and neaps and (in France) coefficients.
    QLabel* Almanac() const { return m_almanac; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // The present moment, or the one predicted for while the clock is in prediction mode.
    CTime Moment() const;
    QString MarkerLabel() const;
    void CopySelection() const;
    // The curve and the month view as tabs, and the button that prints the month.
    QWidget* MonthViewBeside(TideChartView* chart);
    QWidget* PrintButton();
    void RefreshMonth();
    void PrintMonth();
    // What the level controls ask for; none while they ask for no windows.
    std::optional<LevelWindowRequest> WindowRequest() const;
    // The windows of the days shown into the chart, and the almanac's text.
    void AddLevelWindows(const tides::Station* station, TideChart& chart);
    void ShowAlmanac(const tides::Station* station);
    // The table's rows under its header.
    void FillTable(const QStringList& header);

    // What the days are made from.
    struct DaysSource {
        const tides::Station* station = nullptr;
        HeightUnits units = HeightUnits::Metres;
        bool useNow = true;
        CTime high; // the one-tide model's reference
        std::string place;
        std::string current; // the current station shown, empty for the tides
        bool coefficientEverywhere = false;
        QDate firstDay;
        bool operator==(const DaysSource&) const = default;
    };
    DaysSource SourceNow() const;
    // Each minute: the days again when their source changed, else the present line moved.
    void FollowTheClock();

    StationProvider m_station;
    UnitsProvider m_units;
    std::function<bool()> m_coefficientEverywhere;
    int m_dayOffset = 0; // from the moment's own day
    int m_dayCount = 1;
    TideDays m_days;
    std::optional<tides::CurrentStation> m_current;
    QPushButton* m_showTides = nullptr;
    QPushButton* m_showCurrents = nullptr;
    std::function<void()> m_chooseCurrent;
    DaysSource m_source;
    std::vector<TideTableRow> m_rows;
    QComboBox* m_dayChoice = nullptr;
    TideChartView* m_chart = nullptr;
    QLabel* m_caption = nullptr;
    QTableWidget* m_table = nullptr;
    QTabWidget* m_views = nullptr;
    TideMonthView* m_month = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_previous = nullptr; // by a day, or by a month in the month view
    QPushButton* m_next = nullptr;
    int m_monthOffset = 0; // from the moment's own month
    QBasicTimer m_refreshTimer;
    QWidget* m_levelControls = nullptr; // Water's row, hidden for a current
    QComboBox* m_windowSide = nullptr;
    QDoubleSpinBox* m_windowLevel = nullptr;
    QCheckBox* m_daylightOnly = nullptr;
    QLabel* m_almanac = nullptr;
    std::vector<LevelWindow> m_windows;
};
