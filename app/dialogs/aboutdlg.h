#pragma once

#include "app/dialogs/dialog.h"

// The About box: the tide icon, "Ondavel Version 1.5" and OK; below them the program's
// licence and the tide data's sources with theirs. It collects nothing.
class CAboutDlg : public CDialog
{
public:
    CAboutDlg();
    ~CAboutDlg() override;

    // The licence and the data's sources, as the box shows them below its version line.
    static const char* const kLicenceAndSources;

protected:
    void DoDataExchange(CDataExchange& dx) override;
    BOOL OnInitDialog() override;
};
