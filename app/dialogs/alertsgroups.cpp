#include "app/dialogs/alertsgroups.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

AlertsGroup::AlertsGroup(QWidget* parent)
    : PreferencesGroup(tr("Alerts"), parent),
      m_beforeHigh(new QCheckBox(tr("Remind me before &high water"))),
      m_beforeLow(new QCheckBox(tr("Remind me before &low water"))),
      m_beforeSlack(new QCheckBox(tr("Remind me before slac&k water at the current station "
                                     "the tide window showed last"))),
      m_beforeLevel(new QCheckBox(tr("Remind me before the &water"))), m_levelSide(new QComboBox),
      m_level(new QDoubleSpinBox), m_minutes(new QSpinBox)
{
    m_levelSide->addItems({tr("falls below"), tr("rises above")});
    m_levelSide->setAccessibleName(tr("Falls below or rises above"));
    m_level->setRange(-AlertSettings::kMaxLevelMetres, AlertSettings::kMaxLevelMetres);
    m_level->setDecimals(2);
    m_level->setSingleStep(0.1);
    m_level->setSuffix(tr(" m"));
    m_level->setAccessibleName(tr("Level in metres above the chart datum"));
    m_level->setToolTip(tr("Metres above the chart datum of the station the clock follows"));
    m_minutes->setRange(AlertSettings::kMinMinutes, AlertSettings::kMaxMinutes);
    m_minutes->setSuffix(tr(" minutes"));
    m_minutes->setAccessibleName(tr("Minutes before the tide"));
    auto* layout = new QFormLayout(this);
    layout->addRow(m_beforeHigh);
    layout->addRow(m_beforeLow);
    layout->addRow(m_beforeSlack);
    auto* level = new QHBoxLayout;
    level->addWidget(m_beforeLevel);
    level->addWidget(m_levelSide);
    level->addWidget(m_level);
    level->addStretch();
    layout->addRow(level);
    auto* label = new QLabel(tr("&Before the tide:"));
    label->setBuddy(m_minutes);
    layout->addRow(label, m_minutes);
    // The minutes matter only while a reminder is asked for.
    const auto follow = [this] {
        m_minutes->setEnabled(m_beforeHigh->isChecked() || m_beforeLow->isChecked() ||
                              m_beforeSlack->isChecked() || m_beforeLevel->isChecked());
        m_levelSide->setEnabled(m_beforeLevel->isChecked());
        m_level->setEnabled(m_beforeLevel->isChecked());
    };
    connect(m_beforeHigh, &QCheckBox::toggled, this, follow);
    connect(m_beforeLow, &QCheckBox::toggled, this, follow);
    connect(m_beforeSlack, &QCheckBox::toggled, this, follow);
    connect(m_beforeLevel, &QCheckBox::toggled, this, follow);
    follow();
}

void AlertsGroup::Show(const Preferences& preferences)
{
    const AlertSettings& settings = preferences.alerts;
    m_beforeHigh->setChecked(settings.beforeHigh);
    m_beforeLow->setChecked(settings.beforeLow);
    m_beforeSlack->setChecked(settings.beforeSlack);
    m_beforeLevel->setChecked(settings.beforeLevel);
    m_levelSide->setCurrentIndex(settings.levelAbove ? 1 : 0);
    m_level->setValue(settings.levelMetres);
    m_minutes->setValue(settings.minutes);
}

void AlertsGroup::Store(Preferences& preferences) const
{
    AlertSettings& settings = preferences.alerts;
    settings.beforeHigh = m_beforeHigh->isChecked();
    settings.beforeLow = m_beforeLow->isChecked();
    settings.beforeSlack = m_beforeSlack->isChecked();
    settings.beforeLevel = m_beforeLevel->isChecked();
    settings.levelAbove = m_levelSide->currentIndex() == 1;
    settings.levelMetres = m_level->value();
    settings.minutes = m_minutes->value();
}

StatusAreaGroup::StatusAreaGroup(QWidget* parent)
    : PreferencesGroup(tr("Status area"), parent),
      m_keep(new QCheckBox(tr("&Keep EBBMARK in the status area")))
{
    m_keep->setToolTip(tr("The clock stays in the status area while its window is open, and "
                          "closing the window hides it there."));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_keep);
}

void StatusAreaGroup::Show(const Preferences& preferences)
{
    m_keep->setChecked(preferences.alerts.keepInStatusArea);
}

void StatusAreaGroup::Store(Preferences& preferences) const
{
    preferences.alerts.keepInStatusArea = m_keep->isChecked();
}
