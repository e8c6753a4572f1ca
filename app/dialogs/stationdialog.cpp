#include "app/dialogs/stationdialog.h"

#include "app/core/currentdays.h"
#include "app/core/stationkind.h"
#include "app/core/stationsource.h"
#include "app/core/stationzone.h"
#include "app/core/tideevents.h"
#include "app/dialogs/dialogbuilder.h"
#include "app/dialogs/outsidetext.h"
#include "app/dialogs/stationlistmodel.h"
#include "app/dialogs/stationmap.h"
#include "app/dialogs/worldimport.h"

#include "model/tideformat.h"
#include "res/helpcontexts.h"
#include "res/resource.h"
#include "tides/harmonics.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

#include <ctime>

namespace
{

// How long the location service may take to answer one request.
constexpr int kLocationTimeoutMs = 30000;

StationDialog::PositionSourceFactory positionSourceFactory = DesktopLocationSource;

QString coordinatesText(tides::GeoPoint point)
{
    return QString::asprintf("%.5f, %.5f", point.latitude, point.longitude);
}

// "Sun 12-20-2026 7:26 AM", in the calendar zone in use, with its name where that is not the
// desktop's ("Sun 12-20-2026 4:26 PM CET").
QString momentText(CTime time)
{
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::tm fields{};
    if (!time.GetLocalTm(&fields)) {
        return {};
    }
    // The date and time as the clock writes them, by the user's clock preference.
    return QString::asprintf("%s %s %s", kDays[fields.tm_wday], FormatDate(time).c_str(),
                             FormatTimeOfDayInZone(time).c_str());
}

QString positionError(LocationSource::Failure failure)
{
    switch (failure) {
    case LocationSource::Failure::Refused:
        return QObject::tr("The location service refused to tell your location.");
    case LocationSource::Failure::TimedOut:
        return QObject::tr("The location service did not find your location in time.");
    case LocationSource::Failure::Other:
        break;
    }
    return QObject::tr("The location service could not tell your location.");
}

} // namespace

StationDialog::PositionSourceFactory
StationDialog::SetPositionSourceFactory(PositionSourceFactory factory)
{
    return std::exchange(positionSourceFactory, factory
                                                    ? std::move(factory)
                                                    : PositionSourceFactory(DesktopLocationSource));
}

StationDialog::StationDialog(const tides::Catalogue& harmonics, const std::string& followed,
                             HeightUnits units, QWidget* parent)
    : QDialog(parent), m_harmonics(harmonics), m_followedName(followed)
{
    std::vector<tides::StationInfo> stations = harmonics.stations();
    if (harmonics.allUnusable()) {
        m_readProblem = tr("The tide stations cannot be read: %1")
                            .arg(QString::fromStdString(harmonics.problems().front()));
    }
    m_catalogue = std::make_shared<const tides::StationCatalogue>(std::move(stations));
    for (std::size_t i = 0; i < m_catalogue->stations().size() && !followed.empty(); ++i) {
        if (tides::nameAnswering(m_catalogue->at(i), followed) == followed) {
            m_followed = i;
            break;
        }
    }
    setWindowTitle(tr("Tide Station"));
    setProperty(kHelpContextProperty, kHelpContextResource + IDD_STATION);
    buildControls(!followed.empty());
    m_units->setCurrentIndex(units == HeightUnits::Feet ? 0 : 1);
    m_model->setUnits(units);
    if (m_followed) {
        useFollowedStation();
    } else {
        setLocation(std::nullopt, m_readProblem.isEmpty()
                                      ? tr("Type a place, or use your location, to list the "
                                           "nearest stations first.")
                                      : m_readProblem);
    }
    m_search->setFocus();
}

StationDialog::~StationDialog() = default;

void StationDialog::buildControls(bool following)
{
    m_model = new StationListModel(m_catalogue, this);

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);

    auto* searchLabel = new QLabel(tr("&Search:"), this);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(tr("words of the name, in any order"));
    m_search->setAccessibleName(tr("Search"));
    m_search->setAccessibleDescription(tr("Lists the stations whose name holds every word"));
    m_search->setClearButtonEnabled(true);
    searchLabel->setBuddy(m_search);
    grid->addWidget(searchLabel, 0, 0);
    grid->addWidget(m_search, 0, 1, 1, 3);

    auto* placeLabel = new QLabel(tr("&Near:"), this);
    m_place = new QLineEdit(this);
    m_place->setPlaceholderText(QStringLiteral("42.35, -71.05 or 42°21'N 71°03'W"));
    m_place->setAccessibleName(tr("Near"));
    m_place->setAccessibleDescription(tr("A place as latitude and longitude"));
    placeLabel->setBuddy(m_place);
    m_useLocation = new QPushButton(tr("Use my &location"), this);
    m_useLocation->setAutoDefault(false);
    m_useFollowed = new QPushButton(tr("Followed stat&ion"), this);
    m_useFollowed->setAutoDefault(false);
    m_useFollowed->setEnabled(m_followed.has_value());
    grid->addWidget(placeLabel, 1, 0);
    grid->addWidget(m_place, 1, 1);
    grid->addWidget(m_useLocation, 1, 2);
    grid->addWidget(m_useFollowed, 1, 3);

    m_status = NewOutsideTextLabel(this);
    m_status->setWordWrap(true);
    m_status->setAccessibleName(tr("Location"));
    layout->addWidget(m_status);
    m_followedNote = NewOutsideTextLabel(this);
    m_followedNote->setWordWrap(true);
    m_followedNote->setAccessibleName(tr("Station followed"));
    m_followedNote->hide();
    layout->addWidget(m_followedNote);

    m_map = new StationMap(m_catalogue, this);
    m_map->setFollowed(m_followed);
    m_list = new QTreeView(this);
    m_list->setModel(m_model);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAccessibleName(tr("Tide stations"));
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(StationListModel::NameColumn, QHeaderView::Stretch);
    m_list->setColumnWidth(StationListModel::KindColumn, 260);
    m_list->setColumnWidth(StationListModel::SourceColumn, 140);
    m_list->setColumnWidth(StationListModel::DistanceColumn, 80);
    m_list->setColumnWidth(StationListModel::FavouriteColumn, 30);
    m_list->setMinimumHeight(120);
    auto* mapAndList = new QSplitter(Qt::Vertical, this);
    mapAndList->setChildrenCollapsible(false);
    mapAndList->addWidget(m_map);
    mapAndList->addWidget(m_list);
    mapAndList->setStretchFactor(0, 3);
    mapAndList->setStretchFactor(1, 2);
    layout->addWidget(mapAndList, 1);

    auto* unitsRow = new QHBoxLayout;
    auto* unitsLabel = new QLabel(tr("&Heights in:"), this);
    m_units = new QComboBox(this);
    m_units->addItems({tr("feet"), tr("metres")});
    m_units->setAccessibleName(tr("Heights in"));
    unitsLabel->setBuddy(m_units);
    unitsRow->addWidget(unitsLabel);
    unitsRow->addWidget(m_units);
    unitsRow->addStretch(1);
    auto* kindLabel = new QLabel(tr("Sho&w:"), this);
    m_kind = new QComboBox(this);
    m_kind->addItems({tr("Tides"), tr("Currents")});
    m_kind->setAccessibleName(tr("Show"));
    m_kind->setAccessibleDescription(tr("Tide stations, or current stations"));
    kindLabel->setBuddy(m_kind);
    unitsRow->addWidget(kindLabel);
    unitsRow->addWidget(m_kind);
    m_favouritesView = new QCheckBox(tr("Favourites &only"), this);
    m_favouritesView->setAccessibleName(tr("Favourites only"));
    m_favourite = new QPushButton(this);
    m_favourite->setAutoDefault(false);
    unitsRow->addWidget(m_favouritesView);
    unitsRow->addWidget(m_favourite);
    layout->addLayout(unitsRow);

    m_preview = NewOutsideTextLabel(this);
    m_preview->setWordWrap(true);
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_preview->setFocusPolicy(Qt::StrongFocus);
    m_preview->setAccessibleName(tr("Next tides"));
    m_preview->setMinimumHeight(m_preview->fontMetrics().lineSpacing() * 5);
    m_preview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_preview);

    auto* buttons = new QDialogButtonBox(this);
    m_follow = buttons->addButton(tr("&Follow"), QDialogButtonBox::AcceptRole);
    m_follow->setDefault(true);
    m_stopFollowing = buttons->addButton(tr("S&top following"), QDialogButtonBox::DestructiveRole);
    m_stopFollowing->setEnabled(following);
    m_stopFollowing->setAutoDefault(false);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setAutoDefault(false);
    QPushButton* addWorld =
        buttons->addButton(tr("A&dd world stations..."), QDialogButtonBox::ActionRole);
    addWorld->setAutoDefault(false);
    connect(addWorld, &QPushButton::clicked, this, &StationDialog::addWorldStations);
    layout->addWidget(buttons);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        const std::optional<std::size_t> kept = currentStationIndex();
        m_model->setQuery(text);
        selectAfterChange(kept);
    });
    connect(m_place, &QLineEdit::textEdited, this, &StationDialog::typedLocation);
    connect(m_useLocation, &QPushButton::clicked, this, &StationDialog::useMyLocation);
    connect(m_useFollowed, &QPushButton::clicked, this, &StationDialog::useFollowedStation);
    connect(m_units, &QComboBox::currentIndexChanged, this, [this] {
        m_model->setUnits(units());
        showPreview();
    });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &StationDialog::showPreview);
    connect(m_kind, &QComboBox::currentIndexChanged, this,
            [this](int index) { setShowsCurrents(index == 1); });
    connect(m_list, &QTreeView::activated, this, [this] { finish(chosenAction()); });
    connect(m_follow, &QPushButton::clicked, this, [this] { finish(chosenAction()); });
    // The map shows what the list holds, and each follows the other's choice.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_map->setShown(m_model->stationIndices());
        m_map->setNear(m_model->location());
    });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        m_map->setSelected(currentStationIndex());
        showFavouriteButton();
    });
    connect(m_map, &StationMap::stationPicked, this, &StationDialog::selectAfterChange);
    connect(m_list, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == StationListModel::FavouriteColumn) {
            toggleFavourite(index.data(StationListModel::kStationIndexRole).value<std::size_t>());
        }
    });
    connect(m_favourite, &QPushButton::clicked, this, [this] {
        if (const std::optional<std::size_t> index = currentStationIndex()) {
            toggleFavourite(*index);
        }
    });
    connect(m_favouritesView, &QCheckBox::toggled, this, [this](bool only) {
        const std::optional<std::size_t> kept = currentStationIndex();
        m_model->setFavouritesOnly(only);
        selectAfterChange(kept);
    });
    connect(m_stopFollowing, &QPushButton::clicked, this,
            [this] { finish(Choice::StopFollowing); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // From the search field, Down goes on into the list.
    m_search->installEventFilter(this);
    // The room the list likes, within the screen it opens on (a small or scaled one).
    QSize size(860, 760);
    if (const QScreen* screen = (parentWidget() ? parentWidget() : this)->screen()) {
        size = size.boundedTo(screen->availableGeometry().size() * 0.9);
    }
    resize(size.expandedTo(minimumSizeHint()));
    showFavouriteButton();
}

bool StationDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Down || key == Qt::Key_PageDown) && m_model->rowCount() > 0) {
            m_list->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

HeightUnits StationDialog::units() const
{
    return m_units->currentIndex() == 0 ? HeightUnits::Feet : HeightUnits::Metres;
}

std::optional<tides::StationInfo> StationDialog::selectedStation() const
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid()) {
        return std::nullopt;
    }
    return m_model->stationAt(current.row());
}

std::optional<std::size_t> StationDialog::currentStationIndex() const
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(
        current.data(StationListModel::kStationIndexRole).toULongLong());
}

QString StationDialog::previewText() const
{
    return m_preview->text();
}

QString StationDialog::locationStatus() const
{
    return m_status->text();
}

StationDialog::Choice StationDialog::chosenAction() const
{
    return showsCurrents() ? Choice::ShowCurrent : Choice::Follow;
}

bool StationDialog::showsCurrents() const
{
    return m_kind->currentIndex() == 1;
}

void StationDialog::setShowsCurrents(bool currents)
{
    m_kind->setCurrentIndex(currents ? 1 : 0);
    if (currents && !m_currents) {
        m_currents = std::make_shared<const tides::StationCatalogue>(m_harmonics.currents());
    }
    // Favourites are stations to follow: tide stations only.
    if (currents) {
        m_favouritesView->setChecked(false);
    }
    m_favouritesView->setVisible(!currents);
    m_favourite->setVisible(!currents);
    m_list->setColumnHidden(StationListModel::FavouriteColumn, currents);
    // The map's indices are the list's: both change catalogue together.
    m_map->setCatalogue(currents ? m_currents : m_catalogue);
    m_map->setFollowed(currents ? std::nullopt : m_followed);
    m_model->setCatalogue(currents ? m_currents : m_catalogue);
    if (!currents) {
        markFavourites();
    }
    m_list->setAccessibleName(currents ? tr("Current stations") : tr("Tide stations"));
    m_preview->setAccessibleName(currents ? tr("Next slack and maximum") : tr("Next tides"));
    // The window follows tide stations only; a current opens in the tide window.
    m_follow->setText(currents ? tr("Show c&urrents") : tr("&Follow"));
    selectAfterChange(currents ? std::nullopt : m_followed);
}

void StationDialog::useMyLocation()
{
    // Nothing is asked of the location service before this click.
    if (!m_positionSource) {
        m_positionSource = positionSourceFactory(
            [this](std::optional<tides::GeoPoint> point, LocationSource::Failure failure) {
                if (!point) {
                    m_status->setText(positionError(failure));
                    return;
                }
                m_place->setText(coordinatesText(*point));
                setLocation(*point, tr("Your location, from the desktop's location service."));
            });
        if (!m_positionSource) {
            m_status->setText(tr("No location service is available on this desktop: type a "
                                 "place instead."));
            return;
        }
    }
    m_status->setText(tr("Asking the location service for your location..."));
    m_positionSource->request(kLocationTimeoutMs);
}

void StationDialog::useFollowedStation()
{
    if (!m_followed) {
        return;
    }
    const tides::StationInfo& station = m_catalogue->at(*m_followed);
    const tides::GeoPoint point{station.latitude, station.longitude};
    m_place->setText(coordinatesText(point));
    setLocation(point,
                tr("Near the station followed: %1")
                    .arg(QString::fromStdString(tides::nameAnswering(station, m_followedName))));
    selectAfterChange(showsCurrents() ? std::nullopt : m_followed);
}

void StationDialog::typedLocation(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        setLocation(std::nullopt, tr("No place: the stations are listed by name."));
        return;
    }
    if (const std::optional<tides::GeoPoint> point = tides::parseCoordinates(text.toStdString())) {
        setLocation(point, tr("Nearest to %1 first.").arg(coordinatesText(*point)));
    } else {
        m_status->setText(tr("Type a place as 42.35, -71.05 or 42°21'N 71°03'W."));
    }
}

void StationDialog::setLocation(std::optional<tides::GeoPoint> location, const QString& status)
{
    // A new place brings its nearest station forward; without one the selection stays.
    const std::optional<std::size_t> kept = location ? std::nullopt : currentStationIndex();
    m_model->setLocation(location);
    m_status->setText(status);
    selectAfterChange(kept);
}

void StationDialog::selectAfterChange(std::optional<std::size_t> keep)
{
    int row = keep ? m_model->rowOf(*keep) : -1;
    if (row < 0 && m_model->rowCount() > 0) {
        row = 0;
    }
    if (row >= 0) {
        const QModelIndex index = m_model->index(row, 0);
        m_list->setCurrentIndex(index);
        m_list->scrollTo(index);
    }
    showPreview();
}

void StationDialog::showPreview()
{
    const std::optional<tides::StationInfo> info = selectedStation();
    m_follow->setEnabled(info.has_value());
    if (!info) {
        QString text = m_readProblem.isEmpty() ? tr("No station matches.") : m_readProblem;
        const std::vector<tides::StationInfo>& stations = m_catalogue->stations();
        if (std::all_of(stations.begin(), stations.end(), [](const tides::StationInfo& s) {
                return s.file == tides::Harmonics::kDefaultPath;
            })) {
            text += u'\n' + tr("Debian's stations of the USA alone are installed: Add world "
                               "stations... brings in those of every continent.");
        }
        m_preview->setText(text);
        return;
    }
    QStringList lines{QString::fromStdString(info->name) + QStringLiteral(" (") +
                      StationKindText(*info) + u')'};
    lines << StationDataText(*info);
    if (showsCurrents()) {
        lines << currentPreview(*info);
        m_preview->setText(lines.join(u'\n'));
        return;
    }
    try {
        const tides::Station station = m_harmonics.station(*info);
        const CTime nowTime = CTime::GetCurrentTime();
        const tides::Instant now = ToInstant(nowTime);
        const std::vector<TideEvent> events =
            TideEvents(station, nowTime, nowTime + CTimeSpan(2, 0, 0, 0));
        // The station's times, as the clock tells them while it follows the station.
        const StationCalendarZone stationZone(station.info().timeZone);
        const CalendarZoneScope zone(stationZone);
        for (const bool high : {true, false}) {
            const auto next = std::find_if(events.begin(), events.end(),
                                           [high](const TideEvent& e) { return e.high == high; });
            if (next == events.end()) {
                continue;
            }
            lines << (high ? tr("Next high water: %1, %2") : tr("Next low water: %1, %2"))
                         .arg(momentText(next->time), FormatLevel(*next->level, units()));
        }
        lines << tr("Heights above %1.").arg(QString::fromStdString(station.info().datum));
        if (!ForeignZoneName(ToCTime(now)).empty()) {
            lines << tr("Times are the station's, in %1.")
                         .arg(QString::fromStdString(stationZone.Name()));
        }
    } catch (const tides::HarmonicsError& error) {
        lines << tr("This station cannot be read: %1").arg(QString::fromUtf8(error.what()));
        m_follow->setEnabled(false);
    }
    m_preview->setText(lines.join(u'\n'));
}

QStringList StationDialog::currentPreview(const tides::StationInfo& info)
{
    QStringList lines;
    try {
        const tides::CurrentStation station = m_harmonics.current(info);
        const tides::Instant now = ToInstant(CTime::GetCurrentTime());
        const std::vector<tides::CurrentEvent> events =
            station.events(now, now + std::chrono::days{2});
        const auto slack = std::find_if(events.begin(), events.end(), [](const auto& event) {
            return tides::isSlack(event.type);
        });
        const auto maximum = std::find_if(events.begin(), events.end(), [](const auto& event) {
            return event.type == tides::CurrentEventType::MaxFlood ||
                   event.type == tides::CurrentEventType::MaxEbb;
        });
        if (slack != events.end()) {
            lines << tr("Next slack water: %1 (%2)")
                         .arg(momentText(NearestMinute(ToCTime(slack->time))),
                              CurrentEventName(slack->type));
        } else {
            lines << tr("No slack water in the next two days: the current does not turn.");
        }
        if (maximum != events.end()) {
            lines << tr("Next maximum: %1, %2, %3")
                         .arg(CurrentEventName(maximum->type),
                              momentText(NearestMinute(ToCTime(maximum->time))),
                              CurrentSpeedText(*maximum));
        }
        lines << tr("Speeds in knots, flood positive; times in your time zone.");
    } catch (const tides::HarmonicsError& error) {
        lines << tr("This station cannot be read: %1").arg(QString::fromUtf8(error.what()));
        m_follow->setEnabled(false);
    }
    return lines;
}

std::string StationDialog::chosenName() const
{
    if (!m_chosen) {
        return {};
    }
    return tides::nameAnswering(*m_chosen, m_followedName);
}

void StationDialog::setFollowedNote(const QString& note)
{
    m_followedNote->setText(note);
    m_followedNote->setVisible(!note.isEmpty());
}

QString StationDialog::followedNote() const
{
    return m_followedNote->text();
}

std::optional<std::size_t> StationDialog::indexOf(const StoredStation& stored) const
{
    const std::vector<tides::StationInfo>& stations = m_catalogue->stations();
    const auto named = [&](std::size_t i) {
        return tides::nameAnswering(stations[i], stored.name) == stored.name;
    };
    // A "(sub)" twin has its harmonic record's number: the name tells them apart.
    std::optional<std::size_t> byNumber;
    std::optional<std::size_t> byName;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        const bool numbered = !stored.key.empty() && tides::keyOf(stations[i]) == stored.key;
        if (numbered && named(i)) {
            return i;
        }
        if (numbered && !byNumber) {
            byNumber = i;
        } else if (!byName && named(i)) {
            byName = i;
        }
    }
    return byNumber ? byNumber : byName;
}

void StationDialog::setFavourites(std::vector<StoredStation> favourites)
{
    m_favourites = std::move(favourites);
    if (!showsCurrents()) {
        markFavourites();
    }
    showFavouriteButton();
}

void StationDialog::markFavourites()
{
    for (const StoredStation& favourite : m_favourites) {
        if (const std::optional<std::size_t> index = indexOf(favourite)) {
            m_model->setFavourite(*index, true);
        }
    }
}

void StationDialog::toggleFavourite(std::size_t stationIndex)
{
    const tides::StationInfo& station = m_catalogue->at(stationIndex);
    const bool favourite = !m_model->isFavourite(stationIndex);
    if (favourite) {
        m_favourites.push_back({station.name, tides::keyOf(station)});
    } else {
        std::erase_if(m_favourites,
                      [&](const StoredStation& stored) { return indexOf(stored) == stationIndex; });
    }
    const std::optional<std::size_t> kept = currentStationIndex();
    m_model->setFavourite(stationIndex, favourite);
    if (m_favouritesView->isChecked()) {
        selectAfterChange(kept);
    }
    showFavouriteButton();
}

void StationDialog::showFavouriteButton()
{
    const std::optional<std::size_t> index = currentStationIndex();
    m_favourite->setEnabled(index.has_value());
    m_favourite->setText(index && m_model->isFavourite(*index) ? tr("★ Take from fa&vourites")
                                                               : tr("☆ Add to fa&vourites"));
}

void StationDialog::addWorldStations()
{
    QString problem;
    switch (RunWorldImport(this, &problem)) {
    case WorldImportEnd::Added:
        m_choice = Choice::Reload;
        reject();
        return;
    case WorldImportEnd::Cancelled:
        m_status->setText(tr("The import was cancelled: no station was added."));
        return;
    case WorldImportEnd::Failed:
        m_status->setText(tr("The world's stations could not be added: %1").arg(problem));
        return;
    case WorldImportEnd::Declined:
        return;
    }
}

void StationDialog::finish(Choice choice)
{
    if (choice == Choice::Follow || choice == Choice::ShowCurrent) {
        m_chosen = selectedStation();
        if (!m_chosen || !m_follow->isEnabled()) {
            return;
        }
    }
    m_choice = choice;
    accept();
}
