/*
 * Looks up texts by id in one constant table and fills an argument into them. LoadString returns a
 * view into static storage; FormatString1 copies that text first, since it has to change it.
 */
#include "strings.h"

#include "resource.h"

namespace
{

struct StringEntry {
    int id;
    std::string_view text;
};

// The program's own strings and the framework strings it can display, character for
// character; two blanks before "must" and a line break after "earlier " are intended.
constexpr StringEntry stringTable[] = {
    {IDR_MAINFRAME, "Riva Zezev"},
    {ID_PREDICT, "Display dialog box to set previous high tide information"},
    {IDS_ORDER_ERROR, "The high tide date & time that are set  must be earlier \n"
                      "than the present and predicted date & time."},
    {IDS_INVALID_DATE, "Invalid date or time."},
    {IDS_ONE_LINE, "Please enter a single line of text."},
    {ID_NOTIFY_ORDER, " "},
    {ID_NOTIFY_INVALID, " "},
    {AFX_IDS_APP_TITLE, "Ondavel"},
    {AFX_IDP_FAILED_TO_CREATE_DOC, "Failed to create empty document."},
    {AFX_IDP_FAILED_TO_LAUNCH_HELP, "Failed to launch help."},
    {AFX_IDP_INTERNAL_FAILURE, "Internal application error."},
    {AFX_IDP_COMMAND_FAILURE, "Command failed."},
    {AFX_IDP_PARSE_STRING_SIZE, "Please enter no more than %1 characters."},
    {AFX_IDP_FAILED_TO_WRITE_FILE, "An unexpected error occured while writing %1."},
};

} // namespace

std::string_view LoadString(int id)
{
    // A linear search in table order: with two entries for one id, the first would win.
    for (const auto& entry : stringTable) {
        if (entry.id == id) {
            return entry.text;
        }
    }
    return {};
}

std::string FormatString1(int id, std::string_view arg)
{
    constexpr std::string_view placeholder = "%1";
    std::string text(LoadString(id));
    // The search resumes behind the inserted text, so a "%1" inside arg is left alone and the loop
    // ends. With arg "23" the size prompt becomes "Please enter no more than 23 characters."
    for (auto at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + arg.size())) {
        text.replace(at, placeholder.size(), arg);
    }
    return text;
}
