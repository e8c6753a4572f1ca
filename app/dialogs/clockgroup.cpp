#include "app/dialogs/clockgroup.h"

#include "model/tideformat.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{

// "5:05 PM, 12-21-2026": an afternoon late in the month, so that day and month tell apart.
QString Example(const Preferences& preferences)
{
    const CTime sample(2026, 12, 21, 17, 5, 0);
    const ClockFormat format = ClockFormatOf(preferences);
    return QString::fromStdString(FormatTimeOfDay(sample, format) + ", " +
                                  FormatDate(sample, format));
}

} // namespace

ClockGroup::ClockGroup(QWidget* parent) : PreferencesGroup(tr("Clock"), parent)
{
    Preferences twelveHour;
    Preferences twentyFourHour;
    twentyFourHour.twentyFourHourClock = true;
    m_twelveHour =
        new QRadioButton(tr("&12-hour clock, month-day-year (%1)").arg(Example(twelveHour)), this);
    m_twentyFourHour = new QRadioButton(
        tr("&24-hour clock, dates as your language writes them (%1)").arg(Example(twentyFourHour)),
        this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_twelveHour);
    layout->addWidget(m_twentyFourHour);
    m_coefficientEverywhere =
        new QCheckBox(tr("Show the &coefficient (Brest's tide) outside France too"), this);
    m_coefficientEverywhere->setToolTip(
        tr("The French coefficient describes Brest's tide, never the local port's."));
    layout->addWidget(m_coefficientEverywhere);
}

void ClockGroup::Show(const Preferences& preferences)
{
    (preferences.twentyFourHourClock ? m_twentyFourHour : m_twelveHour)->setChecked(true);
    m_coefficientEverywhere->setChecked(preferences.coefficientEverywhere);
}

void ClockGroup::Store(Preferences& preferences) const
{
    preferences.twentyFourHourClock = m_twentyFourHour->isChecked();
    preferences.coefficientEverywhere = m_coefficientEverywhere->isChecked();
}
