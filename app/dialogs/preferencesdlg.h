#pragma once

#include <QDialog>

class CAlertsGroup;
class CStatusAreaGroup;
class CProfile;

// The program's preferences, one group per concern, read from the settings file when the
// dialog opens and stored there on OK. A store that fails says why and keeps the dialog open.
class CPreferencesDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CPreferencesDlg(CProfile& profile, QWidget* parent = nullptr);

    void accept() override;

signals:
    // The settings were stored; the program follows them.
    void stored();

private:
    CProfile& m_profile;
    CAlertsGroup* m_pAlerts;
    CStatusAreaGroup* m_pStatusArea;
};
