#include "predictdlg.h"

#include "res/resource.h"

CPredictDlg::CPredictDlg(QWidget* pParent) : CDialog(IDD_PREDICT, pParent)
{
    OnClicked(IDC_AM, [this] { OnAM(); });
    OnClicked(IDC_PM, [this] { OnPM(); });
}

CPredictDlg::~CPredictDlg() = default;

void CPredictDlg::DoDataExchange(CDataExchange& dx)
{
    DDX_Text(dx, IDC_DATE, m_strDate);
    DDX_Text(dx, IDC_TIME, m_strTime);
}

BOOL CPredictDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // As in the Set dialog: each button is its own group, so the pair is set by hand.
    CheckRadioButton(IDC_AM, IDC_PM, IDC_AM + m_nAmPm);
    return TRUE;
}

void CPredictDlg::OnAM()
{
    m_nAmPm = 0;
    CheckRadioButton(IDC_AM, IDC_PM, IDC_AM);
}

void CPredictDlg::OnPM()
{
    m_nAmPm = 1;
    CheckRadioButton(IDC_AM, IDC_PM, IDC_PM);
}
