/*
 * Turns the two notice commands into a beep and a box: OnCmdMsg looks the id up in a table of
 * member handlers, and SendErrorNotice picks the id from the clock's order flag. The handlers run
 * within the call, so control comes back after the box is closed.
 */
#include "app/dialogs/ebbmarkdoc.h"

#include "app/dialogs/messagebox.h"

#include "model/tideclock.h"
#include "res/resource.h"

namespace
{

struct CommandEntry {
    int id;
    void (CEbbmarkDoc::*handler)();
};

constexpr CommandEntry commandMap[] = {
    {ID_NOTIFY_ORDER, &CEbbmarkDoc::OnNotifyOrder},
    {ID_NOTIFY_INVALID, &CEbbmarkDoc::OnNotifyInvalid},
};

} // namespace

CEbbmarkDoc::CEbbmarkDoc() = default;

CEbbmarkDoc::~CEbbmarkDoc() = default;

BOOL CEbbmarkDoc::OnNewDocument()
{
    return TRUE;
}

BOOL CEbbmarkDoc::OnCmdMsg(int id)
{
    for (const CommandEntry& entry : commandMap) {
        if (entry.id == id) {
            (this->*entry.handler)();
            return TRUE;
        }
    }
    return FALSE;
}

void CEbbmarkDoc::OnNotifyOrder()
{
    MessageBeep(MB_ICONEXCLAMATION);
    AfxMessageBox(IDS_ORDER_ERROR, MB_ICONSTOP);
}

void CEbbmarkDoc::OnNotifyInvalid()
{
    MessageBeep(MB_ICONEXCLAMATION);
    AfxMessageBox(IDS_INVALID_DATE, MB_ICONSTOP);
}

void SendErrorNotice(CEbbmarkDoc& doc, CTideClock& clock)
{
    if (clock.m_bOrderError == 1) {
        doc.OnCmdMsg(ID_NOTIFY_ORDER);
        // Cleared so that a later refusal for another reason doesn't show the order notice again.
        clock.m_bOrderError = 0;
    } else {
        doc.OnCmdMsg(ID_NOTIFY_INVALID);
    }
}
