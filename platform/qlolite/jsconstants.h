#pragma once

// Keys and values of every JavaScript answer.
extern const char* const g_str_callstatus;
extern const char* const g_str_errormsg;
extern const char* const g_str_ok;
extern const char* const g_str_error;
