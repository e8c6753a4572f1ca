#pragma once

#include "app/core/heightunits.h"
#include "app/core/storedreference.h"
#include "app/dialogs/locationsource.h"
#include "tides/stationsearch.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;
class StationListModel;
class StationMap;

namespace tides
{
class Catalogue;
}

// Choosing the tide station the window follows: a search field, a map and the list nearest
// first (from a typed place, the desktop's location on request, or the followed station), a
// preview of the selected station's next high and low water, and the unit of heights. The map
// and the list can show the current stations instead, one of which the tide window then shows.
class StationDialog : public QDialog
{
    Q_OBJECT

public:
    // Makes the source "Use my location" asks; null when the desktop has no location service.
    using PositionSourceFactory =
        std::function<std::unique_ptr<LocationSource>(const LocationSource::Answer& answer)>;
    // Replaces the factory (null restores the desktop's own source); returns the old.
    static PositionSourceFactory SetPositionSourceFactory(PositionSourceFactory factory);

    // ShowCurrent: open the tide window on the current station chosen. Reload: world stations
    // were added; the dialog is to open again on the files read anew.
    enum class Choice { Cancel, Follow, StopFollowing, ShowCurrent, Reload };

    // `followed`: the full name (or alias) of the station the window follows, empty for none. The
    // harmonics file must outlive the dialog.
    StationDialog(const tides::Catalogue& harmonics, const std::string& followed, HeightUnits units,
                  QWidget* parent = nullptr);
    ~StationDialog() override;

    Choice choice() const { return m_choice; }
    // The station chosen to follow, or the current station to show, and the name a followed
    // station is followed by: the followed name when that station stays chosen, else its own.
    const std::optional<tides::StationInfo>& chosenStation() const { return m_chosen; }
    std::string chosenName() const;
    // Says what became of the station followed (lost, or found under a new name).
    void setFollowedNote(const QString& note);
    QString followedNote() const;
    HeightUnits units() const;
    // The favourite stations in the order they were added, those no file installed holds too.
    void setFavourites(std::vector<StoredStation> favourites);
    const std::vector<StoredStation>& favourites() const { return m_favourites; }

    StationListModel* model() const { return m_model; }
    // Whether the list shows current stations rather than tide stations.
    bool showsCurrents() const;
    void setShowsCurrents(bool currents);
    // The station selected in the list, if any.
    std::optional<tides::StationInfo> selectedStation() const;
    // The preview's text, as the screen reader reads it.
    QString previewText() const;
    QString locationStatus() const;

private:
    void buildControls(bool following);
    void useMyLocation();
    void useFollowedStation();
    void typedLocation(const QString& text);
    void setLocation(std::optional<tides::GeoPoint> location, const QString& status);
    // The current row's station, kept in view and selected again after the list changes.
    std::optional<std::size_t> currentStationIndex() const;
    void selectAfterChange(std::optional<std::size_t> keep);
    void showPreview();
    // Stars the tide stations of m_favourites in the list.
    void markFavourites();
    void toggleFavourite(std::size_t stationIndex);
    void showFavouriteButton();
    // The catalogue's station a stored one names: by its number, else by its name.
    std::optional<std::size_t> indexOf(const StoredStation& station) const;
    // The next slack and maximum of a current station, in lines; the chosen action is
    // disabled when the station cannot be read.
    QStringList currentPreview(const tides::StationInfo& info);
    // What the default button and Enter in the list do: follow a tide station, or show a
    // current station.
    Choice chosenAction() const;
    void finish(Choice choice);
    void addWorldStations();
    bool eventFilter(QObject* watched, QEvent* event) override;

    const tides::Catalogue& m_harmonics;
    std::shared_ptr<const tides::StationCatalogue> m_catalogue;
    std::shared_ptr<const tides::StationCatalogue> m_currents; // read when first shown
    std::optional<std::size_t> m_followed; // the followed station's index in the catalogue
    std::string m_followedName;
    QString m_readProblem;
    Choice m_choice = Choice::Cancel;
    std::optional<tides::StationInfo> m_chosen;

    StationListModel* m_model = nullptr;
    QLineEdit* m_search = nullptr;
    QLineEdit* m_place = nullptr;
    QPushButton* m_useLocation = nullptr;
    QPushButton* m_useFollowed = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_followedNote = nullptr;
    QTreeView* m_list = nullptr;
    StationMap* m_map = nullptr;
    QComboBox* m_units = nullptr;
    QCheckBox* m_favouritesView = nullptr;
    QPushButton* m_favourite = nullptr;
    std::vector<StoredStation> m_favourites;
    QComboBox* m_kind = nullptr;
    QLabel* m_preview = nullptr;
    QPushButton* m_follow = nullptr;
    QPushButton* m_stopFollowing = nullptr;
    std::unique_ptr<LocationSource> m_positionSource;
};
