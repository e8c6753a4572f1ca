#include "app/dialogs/entrydlg.h"

#include "res/resource.h"

CEntryDlg::CEntryDlg(int templateId, QWidget* pParent) : CDialog(templateId, pParent)
{
    OnClicked(IDC_AM, [this] { OnAM(); });
    OnClicked(IDC_PM, [this] { OnPM(); });
}

BOOL CEntryDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // AM and PM are separate groups, so the pair is set here and on every click; a flag
    // other than 0 or 1 leaves both clear.
    CheckRadioButton(IDC_AM, IDC_PM, IDC_AM + m_nAmPm);
    return TRUE;
}

void CEntryDlg::OnAM()
{
    m_nAmPm = 0;
    CheckRadioButton(IDC_AM, IDC_PM, IDC_AM);
}

void CEntryDlg::OnPM()
{
    m_nAmPm = 1;
    CheckRadioButton(IDC_AM, IDC_PM, IDC_PM);
}
