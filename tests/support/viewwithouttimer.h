#pragma once

#include "display/ebbmarkview.h"

// A view that is refused its timer, as when the system has none left.
class ViewWithoutTimer : public CEbbmarkView
{
public:
    using CEbbmarkView::CEbbmarkView;

protected:
    int SetRefreshTimer() override { return 0; }
};
