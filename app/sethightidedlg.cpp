#include "sethightidedlg.h"

#include "accepthightide.h"

#include "res/resource.h"

CSetHighTideDlg::CSetHighTideDlg(QWidget* pParent) : CDialog(IDD_SET_HIGH_TIDE, pParent)
{
    OnClicked(IDC_AM, [this] { OnAM(); });
    OnClicked(IDC_PM, [this] { OnPM(); });
}

CSetHighTideDlg::~CSetHighTideDlg() = default;

void CSetHighTideDlg::DoDataExchange(CDataExchange& dx)
{
    DDX_Text(dx, IDC_DATE, m_strDate);
    DDV_OneLine(dx, m_strDate);
    DDX_Text(dx, IDC_PLACE, m_strPlace);
    DDV_OneLine(dx, m_strPlace);
    DDV_MaxChars(dx, m_strPlace, kMaxPlaceCharacters);
    DDX_Text(dx, IDC_TIME, m_strTime);
    DDV_OneLine(dx, m_strTime);
}

BOOL CSetHighTideDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // AM and PM are separate groups, so the pair is set here and on every click; a flag
    // other than 0 or 1 leaves both clear.
    CheckRadioButton(IDC_AM, IDC_PM, IDC_AM + m_nAmPm);
    return TRUE;
}

void CSetHighTideDlg::OnAM()
{
    m_nAmPm = 0;
    CheckRadioButton(IDC_AM, IDC_PM, IDC_AM);
}

void CSetHighTideDlg::OnPM()
{
    m_nAmPm = 1;
    CheckRadioButton(IDC_AM, IDC_PM, IDC_PM);
}
