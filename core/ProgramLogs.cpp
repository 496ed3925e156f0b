#include "core/ProgramLogs.h"

#include "core/Log.h"
#include "core/Path.h"
#include "core/SystemReport.h"

bool OpenProgramLogs()
{
    SetTraceLog(0, "EC_Game.txt");
    // The report path is made absolute; the trace path stays relative. A full path too long for
    // the log's 260-byte path buffer stays relative (the helper leaves it so): the current
    // directory never changes, so it names the same file, where a cut full path would name none.
    char szReportPath[260] = "Report_Game.txt";
    MakePathAbsolute(szReportPath);
    if (!CreateReportLog(szReportPath)) return false;
    WriteReportLog("App : ver %s", "751");
    WriteSystemReport();
    return true;
}
