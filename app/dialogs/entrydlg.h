#pragma once

#include "app/dialogs/dialog.h"

#include <cstdint>
#include <string>

// What the Set High Tide and Predict Tide dialogs share: a date and a time as typed, and AM
// or PM.
class CEntryDlg : public CDialog
{
public:
    std::string m_strDate;
    std::string m_strTime;
    std::int16_t m_nAmPm = 0; // 0 AM, 1 PM

protected:
    CEntryDlg(int templateId, QWidget* pParent);

    BOOL OnInitDialog() override;

private:
    void OnAM();
    void OnPM();
};
