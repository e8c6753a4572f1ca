#include "app/dialogs/entrydlg.h"

#include "model/tideclock.h"
#include "res/resource.h"

#include <QLineEdit>

#include <utility>

CEntryDlg::CEntryDlg(int templateId, QWidget* pParent) : CDialog(templateId, pParent)
{
    OnClicked(IDC_AM, [this] { OnAM(); });
    OnClicked(IDC_PM, [this] { OnPM(); });
}

void CEntryDlg::ReopenAtFault(bool orderError)
{
    m_nFaultField = orderError || !IsValidDateText(m_strDate) ? IDC_DATE : IDC_TIME;
}

BOOL CEntryDlg::OnInitDialog()
{
    const ClockFormat& format = CurrentClockFormat();
    const int faultField = std::exchange(m_nFaultField, 0);
    if (faultField == 0) {
        m_typed = ShownEntryOf({m_strDate, m_strTime, m_nAmPm}, format);
    }
    CDialog::OnInitDialog();
    // AM and PM are separate groups, so the pair is set here and on every click; a flag
    // other than 0 or 1 leaves both clear.
    CheckRadioButton(IDC_AM, IDC_PM, IDC_AM + m_nAmPm);
    // On the 24-hour clock the hour tells the half of the day.
    for (const int button : {IDC_AM, IDC_PM}) {
        if (QWidget* radio = GetDlgItem(button)) {
            radio->setVisible(!format.twentyFourHour);
        }
    }
    if (auto* field = qobject_cast<QLineEdit*>(GetDlgItem(faultField))) {
        field->setFocus();
        field->selectAll();
        return FALSE;
    }
    return TRUE;
}

void CEntryDlg::OnOK()
{
    if (!UpdateData(TRUE)) {
        return;
    }
    m_typed.amPm = m_nAmPm;
    const EntryTexts stored = StoredEntryOf(m_typed, CurrentClockFormat());
    m_strDate = stored.date;
    m_strTime = stored.time;
    if (stored.amPm != m_nAmPm) {
        // A half of the day typed after the time, or told by a 24-hour one.
        m_nAmPm = stored.amPm;
        CheckRadioButton(IDC_AM, IDC_PM, IDC_AM + m_nAmPm);
    }
    EndDialog(IDOK);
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
