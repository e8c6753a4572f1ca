#pragma once

// Identifiers of commands, resources, dialog controls and strings. Each kind has its own
// space of numbers, so one number may name things of several kinds.

// Commands
inline constexpr int ID_SET_HIGH_TIDE = 109;
inline constexpr int ID_PREDICT = 110;
inline constexpr int ID_NOTIFY_ORDER = 113;
inline constexpr int ID_NOTIFY_INVALID = 114;
inline constexpr int ID_STATION = 120;
inline constexpr int ID_TIDES = 121;
inline constexpr int ID_RESET = 32772;
inline constexpr int ID_PREFERENCES = 32773;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_HELP_INDEX = 57666;
inline constexpr int ID_HELP_USING = 57667;
inline constexpr int ID_CONTEXT_HELP = 57668;
inline constexpr int ID_HELP = 57669;
inline constexpr int ID_DEFAULT_HELP = 57670;

// Resources
inline constexpr int IDR_MAINFRAME = 2;
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_SET_HIGH_TIDE = 101;
inline constexpr int IDD_PREDICT = 102;
inline constexpr int IDR_PREDICT_MENU = 103;
inline constexpr int IDI_TIDE = 104;
inline constexpr int IDD_STATION = 105;
inline constexpr int IDD_PREFERENCES = 106;
inline constexpr int IDD_TIDES = 107;

// Dialog controls
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
// 101 is also IDD_SET_HIGH_TIDE; the two do not clash, since one names a control and the other a
// dialog.
inline constexpr int IDC_PLACE = 101;
inline constexpr int IDC_DATE = 102;
inline constexpr int IDC_TIME = 105;
inline constexpr int IDC_AM = 107;
inline constexpr int IDC_PM = 108;
// Shared by controls that nothing needs to address one by one, so it cannot identify a single
// control.
inline constexpr int IDC_STATIC = -1;

// Strings
inline constexpr int IDS_ORDER_ERROR = 111;
inline constexpr int IDS_INVALID_DATE = 112;
inline constexpr int IDS_ONE_LINE = 115;
inline constexpr int AFX_IDS_APP_TITLE = 57344;
inline constexpr int AFX_IDP_FAILED_TO_CREATE_DOC = 61700;
inline constexpr int AFX_IDP_FAILED_TO_LAUNCH_HELP = 61703;
inline constexpr int AFX_IDP_INTERNAL_FAILURE = 61704;
inline constexpr int AFX_IDP_COMMAND_FAILURE = 61705;
inline constexpr int AFX_IDP_PARSE_STRING_SIZE = 61716;
inline constexpr int AFX_IDP_FAILED_TO_WRITE_FILE = 61734;
