/*
 * Moves the date and time fields to and from CEntryDlg's m_typed, with no checks here.
 */
#include "app/dialogs/predictdlg.h"

#include "res/resource.h"

CPredictDlg::CPredictDlg(QWidget* pParent) : CEntryDlg(IDD_PREDICT, pParent) {}

CPredictDlg::~CPredictDlg() = default;

void CPredictDlg::DoDataExchange(CDataExchange& dx)
{
    DDX_Text(dx, IDC_DATE, m_typed.date);
    DDX_Text(dx, IDC_TIME, m_typed.time);
}
