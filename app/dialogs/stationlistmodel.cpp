#include "app/dialogs/stationlistmodel.h"

#include "app/core/stationkind.h"
#include "app/dialogs/outsidetext.h"

StationListModel::StationListModel(std::shared_ptr<const tides::StationCatalogue> catalogue,
                                   QObject* parent)
    : QAbstractTableModel(parent), m_catalogue(std::move(catalogue))
{
    m_rows = m_catalogue->search({});
    m_favourite.resize(m_catalogue->stations().size());
}

void StationListModel::setCatalogue(std::shared_ptr<const tides::StationCatalogue> catalogue)
{
    m_catalogue = std::move(catalogue);
    // Marks by index belong to the old catalogue.
    m_favourite.assign(m_catalogue->stations().size(), false);
    refill();
}

void StationListModel::setQuery(const QString& query)
{
    std::string text = query.toStdString();
    if (text != m_query) {
        m_query = std::move(text);
        refill();
    }
}

void StationListModel::setLocation(std::optional<tides::GeoPoint> location)
{
    m_location = location;
    refill();
}

void StationListModel::setUnits(HeightUnits units)
{
    m_units = units;
    if (!m_rows.empty()) {
        emit dataChanged(index(0, DistanceColumn), index(rowCount() - 1, DistanceColumn));
    }
}

void StationListModel::refill()
{
    beginResetModel();
    m_rows = m_catalogue->search(m_query, m_location);
    if (m_favouritesOnly) {
        std::erase_if(m_rows, [this](std::size_t index) { return !m_favourite[index]; });
    }
    endResetModel();
}

void StationListModel::setFavourite(std::size_t stationIndex, bool favourite)
{
    if (stationIndex >= m_favourite.size() || m_favourite[stationIndex] == favourite) {
        return;
    }
    m_favourite[stationIndex] = favourite;
    if (m_favouritesOnly) {
        refill();
    } else if (const int row = rowOf(stationIndex); row >= 0) {
        emit dataChanged(index(row, FavouriteColumn), index(row, FavouriteColumn));
    }
}

bool StationListModel::isFavourite(std::size_t stationIndex) const
{
    return stationIndex < m_favourite.size() && m_favourite[stationIndex];
}

void StationListModel::setFavouritesOnly(bool only)
{
    if (only != m_favouritesOnly) {
        m_favouritesOnly = only;
        refill();
    }
}

int StationListModel::rowOf(std::size_t stationIndex) const
{
    const auto found = std::find(m_rows.begin(), m_rows.end(), stationIndex);
    return found == m_rows.end() ? -1 : static_cast<int>(found - m_rows.begin());
}

const tides::StationInfo& StationListModel::stationAt(int row) const
{
    return m_catalogue->at(m_rows[static_cast<std::size_t>(row)]);
}

int StationListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int StationListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant StationListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const tides::StationInfo& station = stationAt(index.row());
    if (role == kStationIndexRole) {
        return QVariant::fromValue(m_rows[static_cast<std::size_t>(index.row())]);
    }
    if (index.column() == FavouriteColumn) {
        const bool favourite = isFavourite(m_rows[static_cast<std::size_t>(index.row())]);
        switch (role) {
        case Qt::DisplayRole:
            return favourite ? QStringLiteral("★") : QStringLiteral("☆");
        case Qt::AccessibleTextRole:
        case Qt::ToolTipRole:
            return favourite ? tr("A favourite: click to take it away")
                             : tr("Click to make it a favourite");
        default:
            return {};
        }
    }
    if (role == Qt::ToolTipRole) {
        return OutsideTextToolTip(toolTipText(station, index.column()));
    }
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) {
        return {};
    }
    return cellText(station, index.column());
}

QString StationListModel::toolTipText(const tides::StationInfo& station, int column) const
{
    // A source's tooltip says what its data is.
    if (column == SourceColumn) {
        return StationDataText(station);
    }
    // Other files' names of the station, which found it too.
    if (column == NameColumn && !station.aliases.empty()) {
        QStringList names{QString::fromStdString(station.name)};
        for (const std::string& alias : station.aliases) {
            names << tr("also: %1").arg(QString::fromStdString(alias));
        }
        return names.join(u'\n');
    }
    // A kind cut short by its column shows whole.
    return cellText(station, column);
}

QString StationListModel::cellText(const tides::StationInfo& station, int column) const
{
    switch (column) {
    case NameColumn:
        return QString::fromStdString(station.name);
    case KindColumn:
        return StationKindText(station);
    case SourceColumn:
        return StationSourceText(station);
    case DistanceColumn:
        if (m_location) {
            return FormatDistance(
                tides::distanceKm(*m_location, {station.latitude, station.longitude}), m_units);
        }
        return {};
    default:
        return {};
    }
}

QVariant StationListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
    case NameColumn:
        return tr("Station");
    case KindColumn:
        return tr("Kind");
    case SourceColumn:
        return tr("Source");
    case DistanceColumn:
        return tr("Distance");
    case FavouriteColumn:
        return QStringLiteral("★");
    default:
        return {};
    }
}
