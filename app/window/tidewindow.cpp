#include "app/window/tidewindow.h"

#include "app/cli/tidedayschart.h"
#include "app/core/currentdays.h"
#include "app/core/levelwindow.h"
#include "app/core/stationsource.h"
#include "app/core/tideformat.h"
#include "app/dialogs/outsidetext.h"

#include "display/tidechart.h"
#include "display/tidechartview.h"
#include "display/tidemonthview.h"
#include "model/tideclock.h"
#include "model/tideformat.h"
#include "tides/coefficient.h"
#include "tides/station.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <set>

TideWindow::TideWindow(StationProvider station, UnitsProvider units, QWidget* parent)
    : QWidget(parent, Qt::Window), m_station(std::move(station)), m_units(std::move(units))
{
    setWindowTitle(tr("Tides"));
    auto* layout = new QVBoxLayout(this);

    auto* keys = new QHBoxLayout;
    auto* previous = m_previous = new QPushButton(tr("&Previous day"), this);
    auto* today = new QPushButton(tr("T&oday"), this);
    auto* next = m_next = new QPushButton(tr("&Next day"), this);
    m_dayChoice = new QComboBox(this);
    for (const int days : kDayChoices) {
        m_dayChoice->addItem(days == 1 ? tr("1 day") : tr("%1 days").arg(days), days);
    }
    auto* dayLabel = new QLabel(tr("&Show:"), this);
    dayLabel->setBuddy(m_dayChoice);
    for (QWidget* widget : {static_cast<QWidget*>(previous), static_cast<QWidget*>(today),
                            static_cast<QWidget*>(next)}) {
        widget->setFocusPolicy(Qt::TabFocus);
        keys->addWidget(widget);
    }
    m_showTides = new QPushButton(tr("Back to &tides"), this);
    m_showTides->setFocusPolicy(Qt::TabFocus);
    m_showTides->hide();
    keys->addWidget(m_showTides);
    m_showCurrents = new QPushButton(tr("&Currents"), this);
    m_showCurrents->setFocusPolicy(Qt::TabFocus);
    m_showCurrents->hide();
    keys->addWidget(m_showCurrents);
    keys->addStretch();
    keys->addWidget(PrintButton());
    keys->addWidget(dayLabel);
    keys->addWidget(m_dayChoice);
    layout->addLayout(keys);

    m_chart = new TideChartView(this);
    m_chart->setAccessibleName(tr("Tide curve"));
    layout->addWidget(MonthViewBeside(m_chart), 3);
    m_caption = NewOutsideTextLabel(this);
    m_caption->setWordWrap(true);
    m_caption->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_caption);

    // Level windows are of a tide's heights: a current's speeds have none.
    m_levelControls = new QWidget(this);
    auto* outing = new QHBoxLayout(m_levelControls);
    outing->setContentsMargins(0, 0, 0, 0);
    m_windowSide = new QComboBox(this);
    m_windowSide->addItem(tr("No level windows"));
    m_windowSide->addItem(tr("Below"));
    m_windowSide->addItem(tr("Above"));
    auto* sideLabel = new QLabel(tr("&Water:"), this);
    sideLabel->setBuddy(m_windowSide);
    m_windowLevel = new QDoubleSpinBox(this);
    m_windowLevel->setAccessibleName(tr("Level"));
    m_windowLevel->setDecimals(2);
    m_windowLevel->setSingleStep(0.1);
    m_windowLevel->setValue(1.0);
    m_daylightOnly = new QCheckBox(tr("&Daylight only"), this);
    outing->addWidget(sideLabel);
    outing->addWidget(m_windowSide);
    outing->addWidget(m_windowLevel);
    outing->addWidget(m_daylightOnly);
    outing->addStretch();
    layout->addWidget(m_levelControls);
    m_almanac = NewOutsideTextLabel(this);
    m_almanac->setWordWrap(true);
    m_almanac->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_almanac);
    connect(m_windowSide, &QComboBox::activated, this, &TideWindow::Refresh);
    // The user's changes alone, stored once they rest rather than at each step of a drag.
    auto* chosen = new QTimer(this);
    chosen->setSingleShot(true);
    chosen->setInterval(500);
    connect(chosen, &QTimer::timeout, this, &TideWindow::levelWindowChosen);
    const auto choosing = [chosen] { chosen->start(); };
    connect(m_windowSide, &QComboBox::activated, chosen, choosing);
    connect(m_windowLevel, &QDoubleSpinBox::editingFinished, chosen, choosing);
    connect(m_daylightOnly, &QCheckBox::clicked, chosen, choosing);
    connect(m_chart, &TideChartView::levelDragged, chosen, choosing);
    connect(m_windowLevel, &QDoubleSpinBox::valueChanged, this, &TideWindow::Refresh);
    connect(m_daylightOnly, &QCheckBox::toggled, this, &TideWindow::Refresh);
    // The chart's unit is the one shown, or for the one-tide model the share of the range.
    connect(m_chart, &TideChartView::levelDragged, this, [this](double level) {
        m_windowLevel->setValue(m_days.simpleModel ? level * 100 : level);
    });

    m_table = new QTableWidget(0, 4, this);
    m_table->setAccessibleName(tr("High and low water"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* copy = new QAction(tr("&Copy"), m_table);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &TideWindow::CopySelection);
    m_table->addAction(copy);
    layout->addWidget(m_table, 2);

    connect(previous, &QPushButton::clicked, this, &TideWindow::ShowPreviousDay);
    connect(next, &QPushButton::clicked, this, &TideWindow::ShowNextDay);
    connect(today, &QPushButton::clicked, this, &TideWindow::ShowToday);
    connect(m_showTides, &QPushButton::clicked, this, &TideWindow::ShowTides);
    connect(m_showCurrents, &QPushButton::clicked, this, [this] {
        if (m_chooseCurrent) {
            m_chooseCurrent();
        }
    });
    connect(m_dayChoice, &QComboBox::activated, this,
            [this](int index) { SetDayCount(m_dayChoice->itemData(index).toInt()); });
    const auto shortcut = [this](QKeySequence key, void (TideWindow::*slot)()) {
        connect(new QShortcut(key, this), &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::ALT | Qt::Key_Left), &TideWindow::ShowPreviousDay);
    shortcut(QKeySequence(Qt::Key_PageUp), &TideWindow::ShowPreviousDay);
    shortcut(QKeySequence(Qt::ALT | Qt::Key_Right), &TideWindow::ShowNextDay);
    shortcut(QKeySequence(Qt::Key_PageDown), &TideWindow::ShowNextDay);
    shortcut(QKeySequence(Qt::Key_Home), &TideWindow::ShowToday);

    // Room for a day's curve and the table, within a small or scaled screen.
    QSize size(960, 720);
    if (const QScreen* shown = screen()) {
        size = size.boundedTo(shown->availableGeometry().size() * 0.9);
    }
    resize(size);
    Refresh();
}

CTime TideWindow::Moment() const
{
    return theTideClock.m_bUseNow ? CTime::GetCurrentTime() : theTideClock.m_timeTarget;
}

TideWindow::DaysSource TideWindow::SourceNow() const
{
    DaysSource source;
    source.station = m_station ? m_station() : nullptr;
    source.units = m_units();
    source.useNow = theTideClock.m_bUseNow;
    source.high = theTideClock.m_timeHigh;
    source.place = theTideClock.m_strPlace;
    source.current = m_current ? m_current->info().name : std::string();
    source.coefficientEverywhere = m_coefficientEverywhere && m_coefficientEverywhere();
    const QTimeZone zone = m_current ? CurrentZone(*m_current) : TideZone(source.station);
    source.firstDay = DayOf(Moment(), zone).addDays(m_dayOffset);
    return source;
}

void TideWindow::FollowTheClock()
{
    const DaysSource source = SourceNow();
    if (!(source == m_source)) {
        Refresh();
        return;
    }
    const std::optional<double> marker = TideChartMarker(m_days, Moment());
    m_chart->setMarker(marker, marker ? MarkerLabel() : QString());
}

QString TideWindow::MarkerLabel() const
{
    return theTideClock.m_bUseNow ? tr("Now") : tr("Predicted");
}

void TideWindow::Refresh()
{
    m_source = SourceNow();
    const CTime moment = Moment();
    const QString markerLabel = MarkerLabel();
    m_showTides->setVisible(m_current.has_value());
    m_showCurrents->setVisible(!m_current && m_chooseCurrent);
    // The month and its printing are the tide book's, of tide stations only.
    m_views->setTabEnabled(m_views->indexOf(m_month), !m_current);
    m_print->setEnabled(!m_current);
    m_levelControls->setVisible(!m_current);
    if (m_current) {
        m_windows.clear();
        m_almanac->hide();
        const QDate first = m_source.firstDay;
        try {
            const CurrentDays days = ComputeCurrentDays(*m_current, first, m_dayCount);
            m_days = days.days;
            m_rows = CurrentTableRows(days);
            m_chart->setChart(MakeCurrentChart(days, moment, markerLabel));
            m_caption->setText(tr("%1. Times in %2; speeds in knots, flood above the zero line "
                                  "(dashed) and ebb below it, with the flood's or ebb's "
                                  "direction in degrees true. Night is shaded.")
                                   .arg(m_days.place, QString::fromUtf8(m_days.zone.id())));
        } catch (const tides::HarmonicsError& error) {
            m_rows.clear();
            m_chart->setChart(TideChart());
            m_caption->setText(QString::fromUtf8(error.what()));
        }
        setWindowTitle(OutsideTextTitle(tr("Currents: %1").arg(m_days.place)));
        FillTable(CurrentTableHeader());
        m_chart->setAccessibleDescription(
            tr("The current's speed from %1 for %n day(s); its slacks and maxima: ", nullptr,
               m_dayCount)
                .arg(TideDayText(first)) +
            TideTableText(m_rows).replace(u'\t', u' ').replace(u'\n', QStringLiteral("; ")));
        return;
    }
    const tides::Station* station = m_source.station;
    m_days = ComputeTideDays(theTideClock, station, m_source.firstDay, m_dayCount, m_source.units);
    TideChart chart = MakeTideChart(m_days, moment, markerLabel);
    AddLevelWindows(station, chart);
    m_chart->setChart(chart);
    ShowAlmanac(station);

    setWindowTitle(OutsideTextTitle(tr("Tides: %1").arg(m_days.place)));
    m_caption->setText(m_days.simpleModel
                           ? SimpleModelCaption()
                           : tr("%1. Times in %2; heights in %3 above the chart datum "
                                "(the dashed line). Night is shaded.")
                                 .arg(m_days.place, QString::fromUtf8(m_days.zone.id()),
                                      HeightUnitsName(m_days.units)));

    m_rows = TideTableRows(m_days);
    FillTable(TideTableHeader(m_days));
    // A screen reader meets the curve as the table it draws.
    m_chart->setAccessibleDescription(
        tr("The water level from %1 for %n day(s); its highs and lows: ", nullptr, m_dayCount)
            .arg(TideDayText(m_days.firstDay)) +
        TideTableText(m_rows).replace(u'\t', u' ').replace(u'\n', QStringLiteral("; ")));
    RefreshMonth();
}

void TideWindow::FillTable(const QStringList& header)
{
    m_table->setHorizontalHeaderLabels(header);
    m_table->setRowCount(int(m_rows.size()));
    for (int row = 0; row < int(m_rows.size()); ++row) {
        const TideTableRow& fields = m_rows[std::size_t(row)];
        const QString texts[] = {fields.day, fields.time, fields.kind, fields.height};
        for (int column = 0; column < 4; ++column) {
            auto* item = m_table->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                m_table->setItem(row, column, item);
            }
            item->setText(texts[column]);
        }
    }
    m_table->resizeColumnsToContents();
}

void TideWindow::SetCurrentChooser(std::function<void()> choose)
{
    m_chooseCurrent = std::move(choose);
    m_showCurrents->setVisible(!m_current && m_chooseCurrent);
}

void TideWindow::SetCoefficientEverywhere(std::function<bool()> everywhere)
{
    m_coefficientEverywhere = std::move(everywhere);
}

void TideWindow::ShowCurrent(const tides::CurrentStation& station)
{
    m_current = station;
    m_dayOffset = 0;
    ShowMonth(false);
    m_table->setAccessibleName(tr("Slack water and maxima"));
    m_chart->setAccessibleName(tr("Current curve"));
    Refresh();
}

void TideWindow::ShowTides()
{
    m_current.reset();
    m_dayOffset = 0;
    m_table->setAccessibleName(tr("High and low water"));
    m_chart->setAccessibleName(tr("Tide curve"));
    Refresh();
}

void TideWindow::SetLevelWindow(std::optional<tides::LevelSide> side, double level,
                                bool daylightOnly)
{
    const QSignalBlocker blockSide(m_windowSide);
    const QSignalBlocker blockLevel(m_windowLevel);
    const QSignalBlocker blockDaylight(m_daylightOnly);
    m_windowSide->setCurrentIndex(!side ? 0 : *side == tides::LevelSide::Below ? 1 : 2);
    m_windowLevel->setValue(level);
    m_daylightOnly->setChecked(daylightOnly);
    Refresh();
}

Settings::LevelChoice TideWindow::LevelWindowChoice() const
{
    const int side = m_windowSide->currentIndex();
    return {side == 0 ? std::nullopt : std::optional(side == 2), m_windowLevel->value(),
            m_daylightOnly->isChecked()};
}

std::optional<LevelWindowRequest> TideWindow::WindowRequest() const
{
    if (m_windowSide->currentIndex() == 0) {
        return std::nullopt;
    }
    const bool model = m_days.simpleModel;
    LevelWindowRequest request;
    request.side =
        m_windowSide->currentIndex() == 1 ? tides::LevelSide::Below : tides::LevelSide::Above;
    request.level =
        model ? m_windowLevel->value() / 100 : LevelInMetres(m_windowLevel->value(), m_days.units);
    request.daylight =
        !model && m_daylightOnly->isChecked() ? DaylightRule::Sunlight : DaylightRule::Any;
    return request;
}

void TideWindow::AddLevelWindows(const tides::Station* station, TideChart& chart)
{
    m_windows.clear();
    const bool model = m_days.simpleModel;
    // The one-tide model has no place, so no daylight; its level is a share of the range.
    m_daylightOnly->setEnabled(!model);
    // Kept from calling back into the refresh that sets them.
    const QSignalBlocker blockLevel(m_windowLevel);
    m_windowLevel->setRange(model ? 0 : -20, model ? 100 : 30);
    m_windowLevel->setSuffix(model                               ? QStringLiteral(" %")
                             : m_days.units == HeightUnits::Feet ? QStringLiteral(" ft")
                                                                 : QStringLiteral(" m"));
    const std::optional<LevelWindowRequest> request = WindowRequest();
    m_windowLevel->setEnabled(request.has_value());
    if (!request) {
        return;
    }
    try {
        m_windows = ComputeLevelWindows(station, theTideClock.m_timeHigh, *request, m_days.start(),
                                        m_days.end());
    } catch (const tides::HarmonicsError&) {
        // Days the station's tables do not cover have no curve either.
        return;
    }
    const CTime start = m_days.start();
    for (const LevelWindow& window : m_windows) {
        chart.windows.emplace_back(double((window.start - start).GetTotalSeconds()),
                                   double((window.end - start).GetTotalSeconds()));
    }
    // In the chart's own unit: feet or metres shown, or the share of the range.
    chart.windowLevel = model ? request->level : m_windowLevel->value();
}

void TideWindow::ShowAlmanac(const tides::Station* station)
{
    const auto local = [this](CTime time) {
        return QDateTime::fromSecsSinceEpoch(time.GetTime(), m_days.zone);
    };
    const auto dayAndTime = [&](CTime time) {
        const QDateTime shown = local(time);
        return TideShortDayText(shown.date()) + u' ' + TideTimeText(shown);
    };
    QStringList lines;
    if (const std::optional<LevelWindowRequest> request = WindowRequest()) {
        QStringList shown;
        for (const LevelWindow& window : m_windows) {
            const bool sameDay = local(window.start).date() == local(window.end).date();
            shown << tr("%1–%2, %3")
                         .arg(dayAndTime(window.start),
                              sameDay ? TideTimeText(local(window.end)) : dayAndTime(window.end),
                              DurationText(window.minutes()));
        }
        lines << LevelWindowHeading(*request, m_days.simpleModel, m_days.units) +
                     QStringLiteral(": ") +
                     (shown.isEmpty() ? tr("never in these days")
                                      : shown.join(QStringLiteral("; ")));
    }
    if (station && station->covers(ToInstant(m_days.start()), ToInstant(m_days.end()))) {
        const tides::StationInfo& info = station->info();
        QStringList moon;
        for (const tides::MoonEvent& event :
             tides::MoonEvents(info.latitude, info.longitude, ToInstant(m_days.start()),
                               ToInstant(m_days.end()))) {
            moon << dayAndTime(NearestMinute(ToCTime(event.time))) + u' ' + MoonEventText(event);
        }
        lines << tr("Moon: %1")
                     .arg(moon.isEmpty() ? tr("no rise or set") : moon.join(QStringLiteral("; ")));
        QStringList periods;
        for (const tides::TidePeriodMark& mark :
             tides::TidePeriodMarks(*station, ToInstant(m_days.start()), ToInstant(m_days.end()))) {
            periods << TidePeriodText(mark) + QStringLiteral(": ") +
                           dayAndTime(NearestMinute(ToCTime(mark.time)));
        }
        if (!periods.isEmpty()) {
            lines << periods.join(QStringLiteral("; "));
        }
        if (ShowsCoefficient(info, m_source.coefficientEverywhere)) {
            QStringList coefficients;
            for (const TideEvent& event : m_days.events) {
                if (event.high) {
                    coefficients << dayAndTime(event.time) + u' ' +
                                        QString::number(
                                            tides::TideCoefficient(ToInstant(event.time)));
                }
            }
            lines << tr("Coefficient (Brest's tide) at each high water: %1")
                         .arg(coefficients.join(QStringLiteral("; ")));
        }
    }
    m_almanac->setText(lines.join(u'\n'));
    m_almanac->setVisible(!lines.isEmpty());
}

void TideWindow::ShowPreviousDay()
{
    --(ShowingMonth() ? m_monthOffset : m_dayOffset);
    Refresh();
}

void TideWindow::ShowNextDay()
{
    ++(ShowingMonth() ? m_monthOffset : m_dayOffset);
    Refresh();
}

void TideWindow::ShowToday()
{
    m_dayOffset = 0;
    m_monthOffset = 0;
    Refresh();
}

void TideWindow::SetDayCount(int days)
{
    m_dayCount = days;
    // Keeps the box right when the count comes from elsewhere; a count that is not among the
    // choices leaves it with no selection, but is still used.
    m_dayChoice->setCurrentIndex(m_dayChoice->findData(days));
    Refresh();
}

QString TideWindow::SelectedText() const
{
    // The set puts the rows in table order, whatever order they were selected in: row 5 and then
    // row 2 are copied as 2, 5.
    std::set<int> rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows()) {
        rows.insert(index.row());
    }
    std::vector<TideTableRow> selected;
    for (const int row : rows) {
        selected.push_back(m_rows[std::size_t(row)]);
    }
    return TideTableText(selected);
}

void TideWindow::CopySelection() const
{
    QApplication::clipboard()->setText(SelectedText());
}

void TideWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The timer stands still while the window is hidden, so what it last showed may be old by now.
    Refresh();
    m_refreshTimer.start(kRefreshMilliseconds, this);
}

void TideWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_refreshTimer.stop();
}

void TideWindow::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_refreshTimer.timerId()) {
        FollowTheClock();
        return;
    }
    QWidget::timerEvent(event);
}
