#include "strings.h"

#include "resource.h"

namespace {

struct StringEntry {
    int id;
    std::string_view text;
};

// The program's own strings and the framework strings it can display, character for
// character; two blanks before "must" and a line break after "earlier " are intended.
constexpr StringEntry stringTable[] = {
    {IDR_MAINFRAME, "Riva Zezev"},
    {110, "Display dialog box to set previous high tide information"},
    {IDS_ORDER_ERROR, "The high tide date & time that are set  must be earlier \n"
                      "than the present and predicted date & time."},
    {IDS_INVALID_DATE, "Invalid date or time."},
    {113, " "},
    {114, " "},
    {AFX_IDS_APP_TITLE, "Ondavel"},
    {AFX_IDP_FAILED_TO_CREATE_DOC, "Failed to create empty document."},
    {AFX_IDP_FAILED_TO_LAUNCH_HELP, "Failed to launch help."},
    {AFX_IDP_INTERNAL_FAILURE, "Internal application error."},
    {AFX_IDP_COMMAND_FAILURE, "Command failed."},
    {AFX_IDP_PARSE_STRING_SIZE, "Please enter no more than %1 characters."},
};

} // namespace

std::string_view LoadString(int id)
{
    for (const auto& entry : stringTable) {
        if (entry.id == id) {
            return entry.text;
        }
    }
    return {};
}
