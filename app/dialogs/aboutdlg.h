#pragma once

#include "app/dialogs/dialog.h"

// The About box: the tide icon, "Ondavel Version 1.5" and OK. It collects nothing.
class CAboutDlg : public CDialog
{
public:
    CAboutDlg();
    ~CAboutDlg() override;

protected:
    void DoDataExchange(CDataExchange& dx) override;
};
