#include "core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/MainWindow.h"
#include "core/MessageBox.h"
#include "core/Text.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinMessage.h"

char ReportLogPath[260] = "";
char TraceLogPath[260] = "";
int32_t TraceLogEnabled = 0;
int8_t TraceLogStarted = 0;

namespace {

// The cQuietLogs alive on this thread.
thread_local int t_nQuietLogs = 0;

void CopyPath(char (&destination)[260], const char* path)
{
    std::strncpy(destination, path != nullptr ? path : "", sizeof destination - 1);
    destination[sizeof destination - 1] = '\0';
}

// The report log is opened for every line and closed again; it is never created here. Both logs
// are code-page-932 files that people read: a line formatted here is a text in the project form
// (FormatProjectFormV), written in its log form, so that a name's character the code page cannot
// hold keeps the marks the program names that file by (a box shows the character itself), and
// the words are written as they are.
FILE* OpenReportLog()
{
    if (ReportLogPath[0] == '\0' || t_nQuietLogs > 0) return nullptr;
    FILE* file = PlatformFopen(ReportLogPath, "rt+");
    if (file != nullptr) std::fseek(file, 0, SEEK_END);
    return file;
}

// The first trace line of a run replaces the previous run's file; later lines are appended.
// The started flag is set even when that first open fails. The text is written as it is.
int WriteTraceLine(const char* text)
{
    if (t_nQuietLogs > 0) return 0;
    FILE* file;
    if (TraceLogStarted) {
        file = PlatformFopen(TraceLogPath, "rt+");
        if (file != nullptr) std::fseek(file, 0, SEEK_END);
    } else {
        file = PlatformFopen(TraceLogPath, "wt");
        TraceLogStarted = 1;
    }
    if (file == nullptr) return 0;
    std::fputs(text, file);
    std::fputs("\n", file);
    return std::fclose(file);
}

// A line formatted for the logs: a text in the project form, in its log form.
std::string LogLineV(const char* format, va_list args)
{
    std::string text;
    FormatProjectFormV(text, format, args);
    return LogFormOfProjectText(text);
}

// Appends a text in the project form to the report log and the trace log, and with a box shows
// it too. The text is written whole, however long it is. The two logs are written each on its
// own: a report log that cannot be opened does not cost the trace its line.
bool ReportAndTrace(const std::string& projectForm, bool withBox)
{
    const std::string line = LogFormOfProjectText(projectForm);
    FILE* file = OpenReportLog();
    if (file == nullptr) {
        WriteTraceLog(line.c_str());
        // A fatal error must reach the user even when the report log cannot be opened.
        if (withBox) ProjectFormErrorBox(projectForm.c_str());
        return false;
    }
    std::fputs(line.c_str(), file);
    std::fputs("\n", file);
    WriteTraceLog(line.c_str());
    if (withBox) ProjectFormErrorBox(projectForm.c_str());
    std::fclose(file);
    return true;
}

}  // namespace

cQuietLogs::cQuietLogs() { ++t_nQuietLogs; }

cQuietLogs::~cQuietLogs() { --t_nQuietLogs; }

bool CreateReportLog(const char* path)
{
    FILE* file = PlatformFopen(path, "wt");
    if (file == nullptr) return false;
    CopyPath(ReportLogPath, path);
    std::fclose(file);
    return true;
}

bool WriteReportLog(const char* format, ...)
{
    FILE* file = OpenReportLog();
    if (file == nullptr) return false;
    va_list args;
    va_start(args, format);
    const std::string line = LogLineV(format, args);
    va_end(args);
    std::fputs(line.c_str(), file);
    std::fputs("\n", file);
    std::fclose(file);
    return true;
}

bool WriteReportTrace(const char* format, ...)
{
    std::string text;
    va_list args;
    va_start(args, format);
    FormatProjectFormV(text, format, args);
    va_end(args);
    return ReportAndTrace(text, false);
}

bool WriteReportTraceBox(const char* format, ...)
{
    std::string text;
    va_list args;
    va_start(args, format);
    FormatProjectFormV(text, format, args);
    va_end(args);
    return ReportAndTrace(text, true);
}

void SetTraceLog(int32_t enable, const char* path)
{
    TraceLogEnabled = enable;
    CopyPath(TraceLogPath, path);
}

int WriteTraceLog(const char* text)
{
    if (TraceLogEnabled == 0) return 0;
    return WriteTraceLine(text);
}

int WriteTraceText(const char* text)
{
    return WriteTraceLog(text);
}

void WriteTraceLogF(const char* format, ...)
{
    if (TraceLogEnabled == 0) return;
    va_list args;
    va_start(args, format);
    const std::string line = LogLineV(format, args);
    va_end(args);
    WriteTraceLine(line.c_str());
}

void TraceAndClose(HWND window, const char* format, ...)
{
    if (TraceLogEnabled != 0) {
        va_list args;
        va_start(args, format);
        const std::string line = LogLineV(format, args);
        va_end(args);
        WriteTraceLine(line.c_str());
    }
    if (window != nullptr) PostMessage(window, WM_CLOSE, 0, 0);
}
