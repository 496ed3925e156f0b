// The entry of a fuzz target where the fuzzing engine is not linked (the test build compiles with
// gcc, which has none): every file named on the command line, and every file of a folder named
// there, goes once through LLVMFuzzerTestOneInput, as the engine runs the inputs it is given.
// Usage: fuzz_<name> FILE_OR_FOLDER...
//
// A fault the target finds ends the process as it would under the engine (a trap, an abort, a
// sanitizer's report); the last line then names the target and the input. A folder that holds no
// input fails too: a corpus or seed folder that went missing would otherwise pass unseen.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#if __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define FUZZ_DRIVER_DEATH_CALLBACK 1
#endif

#include "fuzz/FuzzEngine.h"

namespace {

std::string g_strTarget;
// The input being run; empty before the first and after the last.
std::string g_strInput;

// The line that names what failed. Written with write() alone: it runs in a signal handler and
// in the sanitizers' last step.
void WriteFailureLine()
{
    auto put = [](const char* text) {
        const ssize_t nWritten = write(STDERR_FILENO, text, std::strlen(text));
        static_cast<void>(nWritten);
    };
    put("\nFAILED: fuzz target ");
    put(g_strTarget.c_str());
    if (g_strInput.empty()) {
        put(" stopped outside its inputs (see the report above)\n");
    } else {
        put(" on input ");
        put(g_strInput.c_str());
        put("\n");
    }
}

// A trap (a check found the input broken) or an abort, which the sanitizers leave to the system.
void OnFatalSignal(int nSignal)
{
    WriteFailureLine();
    std::signal(nSignal, SIG_DFL);
    std::raise(nSignal);
}

bool IsInput(const std::filesystem::directory_entry& entry)
{
    std::error_code error;
    return entry.is_regular_file(error);
}

// The files to run for one argument, in name order; false when it names nothing to run.
bool CollectInputs(const std::filesystem::path& argument, std::vector<std::filesystem::path>* lpInputs)
{
    std::error_code error;
    if (std::filesystem::is_regular_file(argument, error)) {
        lpInputs->push_back(argument);
        return true;
    }
    if (!std::filesystem::is_directory(argument, error)) {
        std::fprintf(stderr, "%s: no such file or folder: %s\n", g_strTarget.c_str(), argument.c_str());
        return false;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(argument, error))
        if (IsInput(entry)) files.push_back(entry.path());
    if (error || files.empty()) {
        std::fprintf(stderr, "%s: no input in %s\n", g_strTarget.c_str(), argument.c_str());
        return false;
    }
    std::sort(files.begin(), files.end());
    lpInputs->insert(lpInputs->end(), files.begin(), files.end());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    g_strTarget = std::filesystem::path(argv[0]).filename().string();
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE_OR_FOLDER...\n", g_strTarget.c_str());
        return 2;
    }
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i)
        if (!CollectInputs(argv[i], &inputs)) return 1;

#ifdef FUZZ_DRIVER_DEATH_CALLBACK
    __sanitizer_set_death_callback(&WriteFailureLine);
#endif
    std::signal(SIGILL, &OnFatalSignal);
    std::signal(SIGABRT, &OnFatalSignal);
    for (const std::filesystem::path& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (in.bad()) {
            std::fprintf(stderr, "%s: cannot read %s\n", g_strTarget.c_str(), input.c_str());
            return 1;
        }
        // A block of exactly the input's size, as the engine passes it, so that a read past its
        // end meets the sanitizer's red zone.
        const std::unique_ptr<uint8_t[]> lpData(new uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), lpData.get());
        g_strInput = input.string();
        LLVMFuzzerTestOneInput(lpData.get(), bytes.size());
    }
    g_strInput.clear();
    std::printf("%s: %zu inputs\n", g_strTarget.c_str(), inputs.size());
    return 0;
}
