#pragma once

#include "app/dialogs/preferencesgroup.h"

class QCheckBox;
class QRadioButton;

// "Clock": the 12-hour clock with month-day-year dates, or the 24-hour clock with the dates in
// the locale's order; each choice shows an example.
class ClockGroup : public PreferencesGroup
{
    Q_OBJECT

public:
    explicit ClockGroup(QWidget* parent);

    void Show(const Preferences& preferences) override;
    void Store(Preferences& preferences) const override;

private:
    QRadioButton* m_twelveHour = nullptr;
    QRadioButton* m_twentyFourHour = nullptr;
    QCheckBox* m_coefficientEverywhere = nullptr;
};
