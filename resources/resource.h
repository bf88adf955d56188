// Identifiers shared by the resource script and the dialog procedure.
#ifndef PELORIN_RESOURCES_RESOURCE_H
#define PELORIN_RESOURCES_RESOURCE_H

// The main window's caption, by which the tests find the window too.
#define PELORIN_CAPTION "Pelorin - Brennick Software Inc."

#define IDD_MAIN 101
#define IDI_MAIN 102
#define IDB_FRAMED_SQUARE 105
#define IDB_SOLID_SQUARE 106

#ifndef IDOK
#define IDOK 1
#endif
#define IDC_MD5_VALUE 1000
#define IDC_FILE_NAME 1001
#define IDC_CALCULATE 1002
#define IDC_BROWSE 1003
#define IDC_REFERENCE 1004
#define IDC_COMPARE 1005

#endif
