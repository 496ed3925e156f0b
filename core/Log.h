#pragma once
// The report log "Report_Game.txt" and the trace log "EC_Game.txt". Every line is written by
// opening the file, appending and closing it again; lines end with CR LF on disk.
#include <cstdint>

#include "platform/win/WinTypes.h"

extern char ReportLogPath[260];
extern char TraceLogPath[260];
extern int32_t TraceLogEnabled;
extern int8_t TraceLogStarted;

bool CreateReportLog(const char* path);
// The formatted lines name files: each "%s" argument is in the project form
// (platform/win/WinFile.h), a name (a project path) as it is, any other text through
// ProjectFormOfText. The format's words are written as they are, and a name in the form the
// program names the file by: each character code page 932 cannot hold keeps its marks
// (LogFormOfProjectText). WriteTraceLog writes its text as it is.
bool WriteReportLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool WriteReportTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool WriteReportTraceBox(const char* format, ...) __attribute__((format(printf, 1, 2)));

void SetTraceLog(int32_t enable, const char* path);
int WriteTraceLog(const char* text);
int WriteTraceText(const char* text);
void WriteTraceLogF(const char* format, ...) __attribute__((format(printf, 1, 2)));
void TraceAndClose(HWND window, const char* format, ...) __attribute__((format(printf, 2, 3)));

// While one lives, the thread that made it writes no line to either log: for a look at a file
// that start-up reads again later, where what is wrong with the file is reported once.
class cQuietLogs {
public:
    cQuietLogs();
    ~cQuietLogs();
    cQuietLogs(const cQuietLogs&) = delete;
    cQuietLogs& operator=(const cQuietLogs&) = delete;
};
