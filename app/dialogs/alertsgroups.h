#pragma once

#include "app/dialogs/preferencesgroup.h"

class QCheckBox;
class QSpinBox;

// "Alerts": reminders before high water, before low water, before slack water at the current
// station the tide window showed last, and how many minutes before.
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
