#pragma once

#include "app/core/heightunits.h"
#include "tides/stationsearch.h"

#include <QAbstractTableModel>

#include <memory>
#include <optional>

// Every tide station of a catalogue as rows of name, kind, source and distance, filtered by the
// words typed and ordered by distance from a location when one is known, else by name. One model
// for the whole list, however many stations it holds: each change works on indices only.
class StationListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        NameColumn,
        KindColumn,
        SourceColumn,
        DistanceColumn,
        FavouriteColumn,
        ColumnCount
    };
    // The row's index into the catalogue.
    static constexpr int kStationIndexRole = Qt::UserRole;

    explicit StationListModel(std::shared_ptr<const tides::StationCatalogue> catalogue,
                              QObject* parent = nullptr);

    // Another catalogue's stations, under the same words and location, none a favourite.
    void setCatalogue(std::shared_ptr<const tides::StationCatalogue> catalogue);
    void setQuery(const QString& query);
    void setLocation(std::optional<tides::GeoPoint> location);
    void setUnits(HeightUnits units);
    // A favourite shows a star; the Favourites view lists only them.
    void setFavourite(std::size_t stationIndex, bool favourite);
    bool isFavourite(std::size_t stationIndex) const;
    void setFavouritesOnly(bool only);
    std::optional<tides::GeoPoint> location() const { return m_location; }
    // The catalogue's index of each row.
    const std::vector<std::size_t>& stationIndices() const { return m_rows; }

    // The row of a station, -1 when the filter hides it.
    int rowOf(std::size_t stationIndex) const;
    const tides::StationInfo& stationAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void refill();
    QString cellText(const tides::StationInfo& station, int column) const;
    // The cell's tooltip before it is made safe to show.
    QString toolTipText(const tides::StationInfo& station, int column) const;

    std::shared_ptr<const tides::StationCatalogue> m_catalogue;
    std::string m_query;
    std::optional<tides::GeoPoint> m_location;
    HeightUnits m_units = HeightUnits::Metres;
    std::vector<std::size_t> m_rows;
    std::vector<bool> m_favourite; // by the catalogue's index
    bool m_favouritesOnly = false;
};
