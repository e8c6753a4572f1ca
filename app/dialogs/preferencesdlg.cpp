#include "app/dialogs/preferencesdlg.h"

#include "app/core/alertsettings.h"
#include "app/dialogs/alertsgroups.h"
#include "app/dialogs/messagebox.h"
#include "platform/profile.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

CPreferencesDlg::CPreferencesDlg(CProfile& profile, QWidget* parent)
    : QDialog(parent), m_profile(profile), m_pAlerts(new CAlertsGroup),
      m_pStatusArea(new CStatusAreaGroup)
{
    setWindowTitle(tr("Preferences"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pAlerts);
    layout->addWidget(m_pStatusArea);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPreferencesDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPreferencesDlg::reject);
    layout->addWidget(buttons);

    const AlertSettings settings = LoadAlertSettings(m_profile);
    m_pAlerts->Load(settings);
    m_pStatusArea->Load(settings);
}

void CPreferencesDlg::accept()
{
    AlertSettings settings = LoadAlertSettings(m_profile);
    m_pAlerts->Save(settings);
    m_pStatusArea->Save(settings);
    if (!StoreAlertSettings(m_profile, settings)) {
        AfxMessageBox((tr("The preferences could not be stored in %1.").arg(m_profile.path()) +
                       u'\n' + m_profile.errorString())
                          .toStdString(),
                      MB_ICONEXCLAMATION);
        return;
    }
    emit stored();
    QDialog::accept();
}
