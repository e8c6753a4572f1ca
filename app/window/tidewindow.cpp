#include "app/window/tidewindow.h"

#include "app/cli/tidedayschart.h"
#include "app/core/currentdays.h"
#include "app/core/tideformat.h"
#include "app/dialogs/outsidetext.h"

#include "display/tidechart.h"
#include "display/tidechartview.h"
#include "display/tidemonthview.h"
#include "model/tideclock.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <set>

TideWindow::TideWindow(StationProvider station, UnitsProvider units, QWidget* parent)
    : QWidget(parent, Qt::Window), m_station(std::move(station)), m_units(std::move(units))
{
    setWindowTitle(tr("Tides"));
    auto* layout = new QVBoxLayout(this);

    auto* keys = new QHBoxLayout;
    auto* previous = new QPushButton(tr("&Previous day"), this);
    auto* today = new QPushButton(tr("T&oday"), this);
    auto* next = new QPushButton(tr("&Next day"), this);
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

void TideWindow::Refresh()
{
    const CTime moment = Moment();
    const QString markerLabel = theTideClock.m_bUseNow ? tr("Now") : tr("Predicted");
    m_showTides->setVisible(m_current.has_value());
    m_showCurrents->setVisible(!m_current && m_chooseCurrent);
    // The month and its printing are the tide book's, of tide stations only.
    m_views->setTabEnabled(m_views->indexOf(m_month), !m_current);
    m_print->setEnabled(!m_current);
    if (m_current) {
        const QDate first = DayOf(moment, CurrentZone(*m_current)).addDays(m_dayOffset);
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
    const tides::Station* station = m_station ? m_station() : nullptr;
    const QDate first = DayOf(moment, TideZone(station)).addDays(m_dayOffset);
    m_days = ComputeTideDays(theTideClock, station, first, m_dayCount, m_units());
    m_chart->setChart(MakeTideChart(m_days, moment, markerLabel));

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
    m_dayChoice->setCurrentIndex(m_dayChoice->findData(days));
    Refresh();
}

QString TideWindow::SelectedText() const
{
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
        Refresh();
        return;
    }
    QWidget::timerEvent(event);
}
