/*
 * Declares the main dialog's procedure and the instance handle it uses.
 */
#ifndef PELORIN_DIALOG_MAIN_DIALOG_H
#define PELORIN_DIALOG_MAIN_DIALOG_H

#include <windows.h>

extern HINSTANCE g_hInstance;

INT_PTR CALLBACK MainDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

#endif
