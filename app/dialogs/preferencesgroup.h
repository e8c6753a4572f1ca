#pragma once

#include "app/core/preferences.h"

#include <QGroupBox>

// One group of the Preferences dialog: the settings of one concern, shown from the
// preferences and written back into them on OK.
class PreferencesGroup : public QGroupBox
{
    Q_OBJECT

public:
    using QGroupBox::QGroupBox;

    virtual void Show(const Preferences& preferences) = 0;
    virtual void Store(Preferences& preferences) const = 0;
};
