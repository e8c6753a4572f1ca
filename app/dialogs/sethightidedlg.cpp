/*
 * Exchanges the date, place and time with the dialog's fields. Each check directly follows the
 * transfer of its own text, and the place alone also has a length limit.
 */
#include "app/dialogs/sethightidedlg.h"

#include "app/core/accepthightide.h"

#include "res/resource.h"

CSetHighTideDlg::CSetHighTideDlg(QWidget* pParent) : CEntryDlg(IDD_SET_HIGH_TIDE, pParent) {}

CSetHighTideDlg::~CSetHighTideDlg() = default;

void CSetHighTideDlg::DoDataExchange(CDataExchange& dx)
{
    DDX_Text(dx, IDC_DATE, m_typed.date);
    DDV_OneLine(dx, m_typed.date);
    DDX_Text(dx, IDC_PLACE, m_strPlace);
    DDV_OneLine(dx, m_strPlace);
    DDV_MaxChars(dx, m_strPlace, kMaxPlaceCharacters);
    DDX_Text(dx, IDC_TIME, m_typed.time);
    DDV_OneLine(dx, m_typed.time);
}
