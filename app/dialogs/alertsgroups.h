#pragma once

#include "app/dialogs/preferencesgroup.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

// "Alerts": reminders before high water, before low water, before slack water at the current
// station the tide window showed last, before the water falls below (or rises above) a level,
// and how many minutes before.
class CAlertsGroup : public PreferencesGroup
{
    Q_OBJECT

public:
    explicit CAlertsGroup(QWidget* parent);

    void Show(const Preferences& preferences) override;
    void Store(Preferences& preferences) const override;

private:
    QCheckBox* m_pBeforeHigh;
    QCheckBox* m_pBeforeLow;
    QCheckBox* m_pBeforeSlack;
    QCheckBox* m_pBeforeLevel;
    QComboBox* m_pLevelSide; // "falls below", "rises above"
    QDoubleSpinBox* m_pLevel;
    QSpinBox* m_pMinutes;
};

// "Status area": whether the indicator stays there while the window is open.
class CStatusAreaGroup : public PreferencesGroup
{
    Q_OBJECT

public:
    explicit CStatusAreaGroup(QWidget* parent);

    void Show(const Preferences& preferences) override;
    void Store(Preferences& preferences) const override;

private:
    QCheckBox* m_pKeep;
};
