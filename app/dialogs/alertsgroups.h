#pragma once

#include <QGroupBox>

class QCheckBox;
class QSpinBox;
struct AlertSettings;

// The Preferences dialog's group of reminders: before high water, before low water, and how
// many minutes before.
class CAlertsGroup : public QGroupBox
{
    Q_OBJECT

public:
    explicit CAlertsGroup(QWidget* parent = nullptr);

    void Load(const AlertSettings& settings);
    // Writes the group's choices into `settings`, leaving the rest of it.
    void Save(AlertSettings& settings) const;

private:
    QCheckBox* m_pBeforeHigh;
    QCheckBox* m_pBeforeLow;
    QSpinBox* m_pMinutes;
};

// The Preferences dialog's group of the status area: whether the indicator stays there.
class CStatusAreaGroup : public QGroupBox
{
    Q_OBJECT

public:
    explicit CStatusAreaGroup(QWidget* parent = nullptr);

    void Load(const AlertSettings& settings);
    void Save(AlertSettings& settings) const;

private:
    QCheckBox* m_pKeep;
};
