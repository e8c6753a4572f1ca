#pragma once

#include "app/dialogs/dialog.h"

#include <QStringList>

// The About box: the tide icon, "Ondavel Version 1.5" and OK; below them the program's
// licence and the tide data's sources with theirs, and the credit of each other source of the
// stations in use (see SourceCredits). It collects nothing.
class CAboutDlg : public CDialog
{
public:
    explicit CAboutDlg(QStringList otherSources = {});
    ~CAboutDlg() override;

    // The licence and the data's sources, as the box shows them below its version line.
    static const char* const kLicenceAndSources;

protected:
    void DoDataExchange(CDataExchange& dx) override;
    BOOL OnInitDialog() override;

private:
    QStringList m_otherSources;
};
