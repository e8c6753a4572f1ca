#pragma once

#include "dialog.h"

#include <cstdint>
#include <string>

// The Predict Tide dialog: the date and time to predict for, as typed.
class CPredictDlg : public CDialog
{
public:
    explicit CPredictDlg(QWidget* pParent = nullptr);
    ~CPredictDlg() override;

    std::int16_t m_nAmPm = 0; // 0 AM, 1 PM
    std::string m_strDate;
    std::string m_strTime;

protected:
    void DoDataExchange(CDataExchange& dx) override;
    BOOL OnInitDialog() override;

private:
    void OnAM();
    void OnPM();
};
