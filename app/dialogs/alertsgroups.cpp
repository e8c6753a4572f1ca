#include "app/dialogs/alertsgroups.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

CAlertsGroup::CAlertsGroup(QWidget* parent)
    : PreferencesGroup(tr("Alerts"), parent),
      m_pBeforeHigh(new QCheckBox(tr("Remind me before &high water"))),
      m_pBeforeLow(new QCheckBox(tr("Remind me before &low water"))),
      m_pBeforeSlack(new QCheckBox(tr("Remind me before slac&k water at the current station "
                                      "the tide window showed last"))),
      m_pMinutes(new QSpinBox)
{
    m_pMinutes->setRange(AlertSettings::kMinMinutes, AlertSettings::kMaxMinutes);
    m_pMinutes->setSuffix(tr(" minutes"));
    m_pMinutes->setAccessibleName(tr("Minutes before the tide"));
    auto* layout = new QFormLayout(this);
    layout->addRow(m_pBeforeHigh);
    layout->addRow(m_pBeforeLow);
    layout->addRow(m_pBeforeSlack);
    auto* label = new QLabel(tr("&Before the tide:"));
    label->setBuddy(m_pMinutes);
    layout->addRow(label, m_pMinutes);
    // The minutes matter only while a reminder is asked for.
    const auto follow = [this] {
        m_pMinutes->setEnabled(m_pBeforeHigh->isChecked() || m_pBeforeLow->isChecked() ||
                               m_pBeforeSlack->isChecked());
    };
    connect(m_pBeforeHigh, &QCheckBox::toggled, this, follow);
    connect(m_pBeforeLow, &QCheckBox::toggled, this, follow);
    connect(m_pBeforeSlack, &QCheckBox::toggled, this, follow);
    follow();
}

void CAlertsGroup::Show(const Preferences& preferences)
{
    const AlertSettings& settings = preferences.alerts;
    m_pBeforeHigh->setChecked(settings.beforeHigh);
    m_pBeforeLow->setChecked(settings.beforeLow);
    m_pBeforeSlack->setChecked(settings.beforeSlack);
    m_pMinutes->setValue(settings.minutes);
}

void CAlertsGroup::Store(Preferences& preferences) const
{
    AlertSettings& settings = preferences.alerts;
    settings.beforeHigh = m_pBeforeHigh->isChecked();
    settings.beforeLow = m_pBeforeLow->isChecked();
    settings.beforeSlack = m_pBeforeSlack->isChecked();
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
