// Helper for the single-copy tests: another program than the tests' own, holding the named mutex
// given as its argument, with its main window made as the player makes it, until it is ended.
#include <unistd.h>

#include <cstdio>

#include "platform/win/WinMessage.h"
#include "platform/win/WinProcess.h"

int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    alarm(PLAYER_TEST_TIMEOUT_SECONDS);   // never outlives a broken test
    HANDLE mutex = CreateMutex(nullptr, 0, argv[1]);
    WNDCLASSEX windowClass{sizeof(WNDCLASSEX), 0, DefWindowProc, nullptr, "Quillmoor"};
    RegisterClassEx(&windowClass);
    HWND window = CreateWindowEx(0, "Quillmoor", "", 0, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    std::printf("%s\n", mutex && window ? "ready" : "failed");
    std::fflush(stdout);
    for (;;) pause();
}
