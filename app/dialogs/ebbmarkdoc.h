#pragma once

#include "platform/wintypes.h"

class CTideClock;

// The one document beside the frame and the view. It holds no data, the tide state being
// theTideClock, and its one task is to show the two error notices.
class CEbbmarkDoc
{
public:
    CEbbmarkDoc();
    virtual ~CEbbmarkDoc();
    CEbbmarkDoc(const CEbbmarkDoc&) = delete;
    CEbbmarkDoc& operator=(const CEbbmarkDoc&) = delete;

    virtual BOOL OnNewDocument();

    // Runs the document's handler of command id; FALSE when it has none.
    BOOL OnCmdMsg(int id);

    // The warning beep, then a modal box with the stop icon and the order notice's text.
    void OnNotifyOrder();
    // The same with "Invalid date or time.".
    void OnNotifyInvalid();
};

// After SetTimes refused an entry: the order notice when clock.m_bOrderError is 1, which
// then clears it, else the invalid-entry notice. Returns once the box is closed.
void SendErrorNotice(CEbbmarkDoc& doc, CTideClock& clock);
