#include "app/dialogs/alertsgroups.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

CAlertsGroup::CAlertsGroup(QWidget* parent)
    : PreferencesGroup(tr("Alerts"), parent),
      m_pBeforeHigh(new QCheckBox(tr("Remind me before &high water"))),
      m_pBeforeLow(new QCheckBox(tr("Remind me before &low water"))),
      m_pBeforeSlack(new QCheckBox(tr("Remind me before slac&k water at the current station "
                                      "the tide window showed last"))),
      m_pBeforeLevel(new QCheckBox(tr("Remind me before the &water"))), m_pLevelSide(new QComboBox),
      m_pLevel(new QDoubleSpinBox), m_pMinutes(new QSpinBox)
{
    m_pLevelSide->addItems({tr("falls below"), tr("rises above")});
    m_pLevelSide->setAccessibleName(tr("Falls below or rises above"));
    m_pLevel->setRange(-AlertSettings::kMaxLevelMetres, AlertSettings::kMaxLevelMetres);
    m_pLevel->setDecimals(2);
    m_pLevel->setSingleStep(0.1);
    m_pLevel->setSuffix(tr(" m"));
    m_pLevel->setAccessibleName(tr("Level in metres above the chart datum"));
    m_pLevel->setToolTip(tr("Metres above the chart datum of the station the clock follows"));
    m_pMinutes->setRange(AlertSettings::kMinMinutes, AlertSettings::kMaxMinutes);
    m_pMinutes->setSuffix(tr(" minutes"));
    m_pMinutes->setAccessibleName(tr("Minutes before the tide"));
    auto* layout = new QFormLayout(this);
    layout->addRow(m_pBeforeHigh);
    layout->addRow(m_pBeforeLow);
    layout->addRow(m_pBeforeSlack);
    auto* level = new QHBoxLayout;
    level->addWidget(m_pBeforeLevel);
    level->addWidget(m_pLevelSide);
    level->addWidget(m_pLevel);
    level->addStretch();
    layout->addRow(level);
    auto* label = new QLabel(tr("&Before the tide:"));
    label->setBuddy(m_pMinutes);
    layout->addRow(label, m_pMinutes);
    // The minutes matter only while a reminder is asked for.
    const auto follow = [this] {
        m_pMinutes->setEnabled(m_pBeforeHigh->isChecked() || m_pBeforeLow->isChecked() ||
                               m_pBeforeSlack->isChecked() || m_pBeforeLevel->isChecked());
        m_pLevelSide->setEnabled(m_pBeforeLevel->isChecked());
        m_pLevel->setEnabled(m_pBeforeLevel->isChecked());
    };
    connect(m_pBeforeHigh, &QCheckBox::toggled, this, follow);
    connect(m_pBeforeLow, &QCheckBox::toggled, this, follow);
    connect(m_pBeforeSlack, &QCheckBox::toggled, this, follow);
    connect(m_pBeforeLevel, &QCheckBox::toggled, this, follow);
    follow();
}

void CAlertsGroup::Show(const Preferences& preferences)
{
    const AlertSettings& settings = preferences.alerts;
    m_pBeforeHigh->setChecked(settings.beforeHigh);
    m_pBeforeLow->setChecked(settings.beforeLow);
    m_pBeforeSlack->setChecked(settings.beforeSlack);
    m_pBeforeLevel->setChecked(settings.beforeLevel);
    m_pLevelSide->setCurrentIndex(settings.levelAbove ? 1 : 0);
    m_pLevel->setValue(settings.levelMetres);
    m_pMinutes->setValue(settings.minutes);
}

void CAlertsGroup::Store(Preferences& preferences) const
{
    AlertSettings& settings = preferences.alerts;
    settings.beforeHigh = m_pBeforeHigh->isChecked();
    settings.beforeLow = m_pBeforeLow->isChecked();
    settings.beforeSlack = m_pBeforeSlack->isChecked();
    settings.beforeLevel = m_pBeforeLevel->isChecked();
    settings.levelAbove = m_pLevelSide->currentIndex() == 1;
    settings.levelMetres = m_pLevel->value();
    settings.minutes = m_pMinutes->value();
}

CStatusAreaGroup::CStatusAreaGroup(QWidget* parent)
    : PreferencesGroup(tr("Status area"), parent),
      m_pKeep(new QCheckBox(tr("&Keep EBBMARK in the status area")))
{
    m_pKeep->setToolTip(tr("The clock stays in the status area while its window is open, and "
                           "closing the window hides it there."));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pKeep);
}

void CStatusAreaGroup::Show(const Preferences& preferences)
{
    m_pKeep->setChecked(preferences.alerts.keepInStatusArea);
}

void CStatusAreaGroup::Store(Preferences& preferences) const
{
    preferences.alerts.keepInStatusArea = m_pKeep->isChecked();
}
