#pragma once

#include "dialog.h"

#include <cstdint>
#include <string>

// The Set High Tide dialog: the reference high tide as typed. Only the place's length is
// checked here; the date and time are the caller's to check.
class CSetHighTideDlg : public CDialog
{
public:
    explicit CSetHighTideDlg(QWidget* pParent = nullptr);
    ~CSetHighTideDlg() override;

    std::string m_strDate;
    std::string m_strPlace;
    std::string m_strTime;
    std::int16_t m_nAmPm = 0; // 0 AM, 1 PM

protected:
    void DoDataExchange(CDataExchange& dx) override;
    BOOL OnInitDialog() override;

private:
    void OnAM();
    void OnPM();
};
