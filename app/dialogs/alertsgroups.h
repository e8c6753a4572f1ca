#pragma once

#include "app/dialogs/preferencesgroup.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

// "Alerts": reminders before high water, before low water, before slack water at the current
// station the tide window showed last, before the water falls below (or rises above) a level,
// and how many minutes before.
class AlertsGroup : public PreferencesGroup
{
    Q_OBJECT

public:
    explicit AlertsGroup(QWidget* parent);

    void Show(const Preferences& preferences) override;
    void Store(Preferences& preferences) const override;

private:
    QCheckBox* m_beforeHigh;
    QCheckBox* m_beforeLow;
    QCheckBox* m_beforeSlack;
    QCheckBox* m_beforeLevel;
    QComboBox* m_levelSide; // "falls below", "rises above"
    QDoubleSpinBox* m_level;
    QSpinBox* m_minutes;
};

// "Status area": whether the indicator stays there while the window is open.
class StatusAreaGroup : public PreferencesGroup
{
    Q_OBJECT

public:
    explicit StatusAreaGroup(QWidget* parent);

    void Show(const Preferences& preferences) override;
    void Store(Preferences& preferences) const override;

private:
    QCheckBox* m_keep;
};
