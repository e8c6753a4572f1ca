#pragma once

#include "app/dialogs/entrydlg.h"

// The Predict Tide dialog: the date and time to predict for, as typed.
class CPredictDlg : public CEntryDlg
{
public:
    explicit CPredictDlg(QWidget* pParent = nullptr);
    ~CPredictDlg() override;

protected:
    void DoDataExchange(CDataExchange& dx) override;
};
