#pragma once

#include "app/dialogs/dialog.h"

#include "model/tideformat.h"

#include <cstdint>
#include <string>

// What the Set High Tide and Predict Tide dialogs share: a date and a time, and AM or PM.
// The members hold the entry as the tide record and the settings file keep it (month/day/year,
// the 12-hour clock); the fields show it in the user's clock format, and on the 24-hour clock
// without the AM and PM buttons. An AM or PM typed after the time selects that button.
class CEntryDlg : public CDialog
{
public:
    std::string m_strDate;
    std::string m_strTime;
    std::int16_t m_nAmPm = 0; // 0 AM, 1 PM

    // After the caller refused the entry, the next DoModal shows it again exactly as typed,
    // with the field at fault selected: the date for the order rule or a date that breaks the
    // rules, else the time.
    void ReopenAtFault(bool orderError);

protected:
    CEntryDlg(int templateId, QWidget* pParent);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The texts of the date and time fields, which the data exchange fills.
    EntryTexts m_typed;

private:
    void OnAM();
    void OnPM();

    int m_nFaultField = 0; // the control to select on the next opening, 0 for none
};
