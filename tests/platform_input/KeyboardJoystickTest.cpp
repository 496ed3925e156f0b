/*
 * Tests the host's input layer under the headless host. SDL scancodes become Windows virtual keys
 * held in a key table that GetAsyncKeyState reads. A joystick table is read through joyGetPosEx. A
 * frame-numbered input script drives both tables, and SDL's own joystick events feed the joystick
 * table. The fixture clears the script, releases every key and detaches every joystick before and
 * after each test, so one test's input cannot reach the next.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/host/Host.h"
#include "platform/win/HostInput.h"
#include "platform/win/WinJoystick.h"
#include "platform/win/WinKeyboard.h"
#include "platform/win/WinMessage.h"
#include "tests/platform/TestWindow.h"

namespace {

class HostInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host is chosen before anything is cleared, so the clearing acts on the headless host
        // that the tests then use.
        HostSelect(HostKind::Headless);
        HostClearInputScript();
        HostReleaseAllKeys();
        HostJoystickDetachAll();
    }
    void TearDown() override
    {
        HostClearInputScript();
        HostReleaseAllKeys();
        HostJoystickDetachAll();
    }
};

// Only the top bit, 0x8000, counts as held; the out-of-range test shows that a held key reads
// exactly 0x8000.
bool Down(int vk)
{
    return (GetAsyncKeyState(vk) & 0x8000) != 0;
}

}  // namespace

TEST_F(HostInputTest, HostKeysMapToVirtualKeys)
{
    // Letters and digits map to their uppercase character codes, so SDL_SCANCODE_Z gives 'Z'
    // (0x5A). Keypad enter shares VK_RETURN with return, and left shift and right ctrl give the
    // side-free VK_SHIFT and VK_CONTROL.
    const struct {
        SDL_Scancode scancode;
        int vk;
    } cases[] = {
        {SDL_SCANCODE_LEFT, VK_LEFT}, {SDL_SCANCODE_RIGHT, VK_RIGHT}, {SDL_SCANCODE_UP, VK_UP},
        {SDL_SCANCODE_DOWN, VK_DOWN}, {SDL_SCANCODE_Z, 'Z'},          {SDL_SCANCODE_A, 'A'},
        {SDL_SCANCODE_0, '0'},        {SDL_SCANCODE_9, '9'},          {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
        {SDL_SCANCODE_RETURN, VK_RETURN}, {SDL_SCANCODE_KP_ENTER, VK_RETURN},
        {SDL_SCANCODE_SPACE, VK_SPACE}, {SDL_SCANCODE_F12, VK_F12},   {SDL_SCANCODE_KP_0, VK_NUMPAD0},
        {SDL_SCANCODE_LSHIFT, VK_SHIFT}, {SDL_SCANCODE_RCTRL, VK_CONTROL},
    };
    // The up check before each press also proves that the previous case's release took effect. The
    // press must return the mapped key, and the release must clear it.
    for (const auto& c : cases) {
        EXPECT_EQ(VirtualKeyFromScancode(c.scancode), c.vk) << c.scancode;
        EXPECT_FALSE(Down(c.vk));
        EXPECT_EQ(HostKeyEvent(c.scancode, true), c.vk);
        EXPECT_TRUE(Down(c.vk)) << c.scancode;
        HostKeyEvent(c.scancode, false);
        EXPECT_FALSE(Down(c.vk)) << c.scancode;
    }
    // Scancodes outside 0..SDL_NUM_SCANCODES-1 map to 0, and pressing an unknown scancode returns
    // 0, so 0 means "no key".
    EXPECT_EQ(VirtualKeyFromScancode(-1), 0);
    EXPECT_EQ(VirtualKeyFromScancode(SDL_NUM_SCANCODES), 0);
    EXPECT_EQ(HostKeyEvent(SDL_SCANCODE_UNKNOWN, true), 0);
}

TEST_F(HostInputTest, KeySharedByTwoHostKeysStaysDownWhileEitherIsHeld)
{
    // With both shifts down, releasing left leaves VK_SHIFT down because right shift still holds
    // it. The side codes 0xA0 and 0xA1 follow each physical key on its own.
    HostKeyEvent(SDL_SCANCODE_LSHIFT, true);
    HostKeyEvent(SDL_SCANCODE_RSHIFT, true);
    HostKeyEvent(SDL_SCANCODE_LSHIFT, false);
    EXPECT_TRUE(Down(VK_SHIFT));
    EXPECT_TRUE(Down(0xA1));    // right shift
    EXPECT_FALSE(Down(0xA0));   // left shift
    HostKeyEvent(SDL_SCANCODE_RSHIFT, false);
    EXPECT_FALSE(Down(VK_SHIFT));

    // A repeated key-down event from the host changes nothing.
    HostKeyEvent(SDL_SCANCODE_KP_ENTER, true);
    // The second keypad-enter down does not count twice: after one keypad release, VK_RETURN stays
    // down only through RETURN, and one RETURN release brings it up.
    HostKeyEvent(SDL_SCANCODE_KP_ENTER, true);
    HostKeyEvent(SDL_SCANCODE_RETURN, true);
    HostKeyEvent(SDL_SCANCODE_KP_ENTER, false);
    EXPECT_TRUE(Down(VK_RETURN));
    HostKeyEvent(SDL_SCANCODE_RETURN, false);
    EXPECT_FALSE(Down(VK_RETURN));
}

TEST_F(HostInputTest, KeyStateOutOfRangeReadsUp)
{
    // 0x41 is 'A'. 0x141 reads 0 while 'A' is held, so codes beyond the table do not wrap onto a
    // real key. Negative codes also read 0.
    HostSetKeyDown(0x41, true);
    EXPECT_EQ(GetAsyncKeyState(0x41), static_cast<SHORT>(0x8000));
    EXPECT_EQ(GetAsyncKeyState(0x141), 0);
    EXPECT_EQ(GetAsyncKeyState(-1), 0);
    HostSetKeyDown(300, true);   // ignored
    HostReleaseAllKeys();
    EXPECT_EQ(GetAsyncKeyState(0x41), 0);
}

TEST_F(HostInputTest, KeyTableIsReadSafelyWhileAnotherThreadWritesIt)
{
    // The writer presses X on even steps and releases it on odd ones, then ends with a release.
    // The reader meanwhile polls the same entry, and every read must be exactly up or down, never
    // a mixed value.
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i) HostKeyEvent(SDL_SCANCODE_X, i % 2 == 0);
        HostKeyEvent(SDL_SCANCODE_X, false);
        stop = true;
    });
    int seenDown = 0;
    while (!stop) {
        const SHORT s = GetAsyncKeyState('X');
        EXPECT_TRUE(s == 0 || s == static_cast<SHORT>(0x8000));
        seenDown += s != 0;
    }
    // Joining first means the final release has been applied before X is checked.
    writer.join();
    EXPECT_FALSE(Down('X'));
}

TEST_F(HostInputTest, JoystickReadsPositionButtonsAndErrors)
{
    JOYINFOEX info{};
    info.dwSize = sizeof info;
    info.dwFlags = JOY_RETURNX | JOY_RETURNY | JOY_RETURNBUTTONS;
    // No joystick is attached yet, so index 0 reads unplugged. Index 16 and a null info block are
    // both refused as parameter errors.
    EXPECT_EQ(joyGetPosEx(0, &info), JOYERR_UNPLUGGED);
    EXPECT_EQ(joyGetPosEx(16, &info), JOYERR_PARMS);
    EXPECT_EQ(joyGetPosEx(0, nullptr), JOYERR_PARMS);

    // A newly attached joystick reads centred at 32768 on both axes with no buttons.
    HostJoystickAttach(3);
    ASSERT_EQ(joyGetPosEx(3, &info), JOYERR_NOERROR);
    EXPECT_EQ(info.dwXpos, 32768u);
    EXPECT_EQ(info.dwYpos, 32768u);
    EXPECT_EQ(info.dwButtons, 0u);

    HostJoystickSetPosition(3, 0, 70000);   // beyond the range: clamped
    // 0x105 sets bits 0, 2 and 8, so dwButtonNumber counts 3 pressed buttons.
    HostJoystickSetButtons(3, 0x105);
    ASSERT_EQ(joyGetPosEx(3, &info), JOYERR_NOERROR);
    EXPECT_EQ(info.dwXpos, 0u);
    EXPECT_EQ(info.dwYpos, 65535u);
    EXPECT_EQ(info.dwButtons, 0x105u);
    EXPECT_EQ(info.dwButtonNumber, 3u);

    JOYINFOEX small = info;
    // A size field smaller than the full structure is refused, even for an attached joystick.
    small.dwSize = 40;
    EXPECT_EQ(joyGetPosEx(3, &small), JOYERR_PARMS);

    HostJoystickDetach(3);
    EXPECT_EQ(joyGetPosEx(3, &info), JOYERR_UNPLUGGED);
}

TEST_F(HostInputTest, ScriptErrorsLoadNothing)
{
    const char* bad[] = {
        "0 down\n", "x down LEFT\n", "0 press LEFT\n", "0 down NOSUCHKEY\n", "0 down 0x100\n",
        "0 joy 16 attach\n", "0 joy 0 pos 70000 0\n", "0 joy 0 pos 1\n", "-1 down LEFT\n",
        "0 down F13\n", "0 uncover now\n",
    };
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(HostLoadInputScript(std::string("0 down UP\n") + text, &error)) << text;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
        EXPECT_FALSE(Down(VK_UP)) << text;
    }
}

TEST_F(HostInputTest, ScriptAppliesFramesInOrderAndOutOfOrderLinesSort)
{
    std::string error;
    // Keys may be given by name in either case or as a hex code. '#' starts a comment, blank lines
    // are skipped, and lines need not be in frame order. Frame 0 applies at load; each advance
    // then applies the next frame: F1, joystick 2 and button 8 in frame 1, and the release of A in
    // frame 2.
    ASSERT_TRUE(HostLoadInputScript("2 up 0x41   # A\n"
                                    "0 down a\n"
                                    "\n"
                                    "1 down F1\n"
                                    "1 joy 2 attach\n"
                                    "1 joy 2 buttons 8\n",
                                    &error))
        << error;
    EXPECT_EQ(HostInputFrame(), 0u);
    EXPECT_TRUE(Down('A'));
    EXPECT_FALSE(Down(VK_F1));
    HostAdvanceInputFrame();
    EXPECT_TRUE(Down(VK_F1));
    JOYINFOEX info{};
    info.dwSize = sizeof info;
    info.dwFlags = JOY_RETURNBUTTONS;
    ASSERT_EQ(joyGetPosEx(2, &info), JOYERR_NOERROR);
    EXPECT_EQ(info.dwButtons, 8u);
    HostAdvanceInputFrame();
    EXPECT_FALSE(Down('A'));
    EXPECT_EQ(HostInputFrame(), 2u);
}

// "uncover" makes the window that takes the keys due a paint on its frame, as the SDL host does
// when the window is shown again.
TEST_F(HostInputTest, ScriptUncoverMakesTheKeyWindowDueAPaint)
{
    const HWND hwnd = CreateTestWindow("HostInputUncoverTest");
    HostSetKeyMessageWindow(hwnd);
    std::string error;
    ASSERT_TRUE(HostLoadInputScript("1 uncover\n", &error)) << error;
    MSG msg;
    // Before frame 1 is reached, no paint is pending for the window.
    EXPECT_FALSE(PeekMessage(&msg, hwnd, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    HostAdvanceInputFrame();
    EXPECT_TRUE(PeekMessage(&msg, hwnd, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    // The key window is cleared first so the host stops naming a window that is about to be
    // destroyed.
    HostSetKeyMessageWindow(nullptr);
    DestroyWindow(hwnd);
}

TEST_F(HostInputTest, SdlJoystickEventsFeedTheTable)
{
    // The test is skipped rather than failed where SDL's joystick subsystem cannot start.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) GTEST_SKIP() << SDL_GetError();
    // A virtual game controller with 2 axes, 8 buttons and no hats; the result is its device
    // index.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 8, 0);
    ASSERT_GE(index, 0) << SDL_GetError();

    // The device arrives like a plugged-in pad: the host's event loop hands the event over.
    auto pump = [] {
        SDL_JoystickUpdate();
        SDL_PumpEvents();
        SDL_Event event;
        int handled = 0;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_JOYAXISMOTION, SDL_JOYDEVICEREMOVED) > 0)
            handled += HostHandleSdlJoystickEvent(event);
        return handled;
    };
    SDL_Event added{};
    added.type = SDL_JOYDEVICEADDED;
    added.jdevice.which = index;
    EXPECT_TRUE(HostHandleSdlJoystickEvent(added));
    pump();
    JOYINFOEX info{};
    info.dwSize = sizeof info;
    info.dwFlags = JOY_RETURNX | JOY_RETURNY | JOY_RETURNBUTTONS;
    // The first device the host takes appears as joystick 0.
    ASSERT_EQ(joyGetPosEx(0, &info), JOYERR_NOERROR);

    SDL_Joystick* device = SDL_JoystickOpen(index);
    ASSERT_NE(device, nullptr);
    // Axis values map by adding 32768: -32768 gives 0 and 32767 gives 65535. Button 2 becomes bit
    // 2, 0x4.
    SDL_JoystickSetVirtualAxis(device, 0, -32768);
    SDL_JoystickSetVirtualAxis(device, 1, 32767);
    SDL_JoystickSetVirtualButton(device, 2, SDL_PRESSED);
    pump();
    ASSERT_EQ(joyGetPosEx(0, &info), JOYERR_NOERROR);
    EXPECT_EQ(info.dwXpos, 0u);
    EXPECT_EQ(info.dwYpos, 65535u);
    EXPECT_EQ(info.dwButtons, 0x4u);

    // Unplugged: the number reports the joystick gone.
    const SDL_JoystickID instance = SDL_JoystickInstanceID(device);
    SDL_JoystickClose(device);
    SDL_JoystickDetachVirtual(index);
    SDL_Event removed{};
    removed.type = SDL_JOYDEVICEREMOVED;
    removed.jdevice.which = instance;
    pump();
    HostHandleSdlJoystickEvent(removed);
    EXPECT_EQ(joyGetPosEx(0, &info), JOYERR_UNPLUGGED);

    SDL_Event other{};
    other.type = SDL_KEYDOWN;
    // An event that is not a joystick event is declined with false.
    EXPECT_FALSE(HostHandleSdlJoystickEvent(other));
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}
