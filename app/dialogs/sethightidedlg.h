#pragma once

#include "app/dialogs/entrydlg.h"

#include <string>

// The Set High Tide dialog: the reference high tide as typed. Only the place's length is
// checked here; the date and time are the caller's to check.
class CSetHighTideDlg : public CEntryDlg
{
public:
    explicit CSetHighTideDlg(QWidget* pParent = nullptr);
    ~CSetHighTideDlg() override;

    std::string m_strPlace;

protected:
    void DoDataExchange(CDataExchange& dx) override;
};
