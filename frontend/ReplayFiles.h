#pragma once
// Replay files as the player chooses them: the default name offered, the save dialog, and the main
// window's two replay requests.
#include <cstdint>
#include <string>

// The extension of replay files written by this version ("rpl4_751").
std::string ReplayFileExtension();
// The default name offered for a replay of the stage whose key form is lpStageName: in
// "user_data\rpl4\", the name with the replay extension and the first free two-digit suffix
// (_00, _01 .. _88; _88 when all are taken), without the folder. Empty when there is no stage
// name or the host could not hold a replay file of that name.
std::string DefaultReplayFileName(const std::string& strStageName);
// Asks the player where to save a replay, offering the default name. 1 with the chosen path in
// strOut, 0 when cancelled or when the chosen path is longer than the host takes (the player is
// told in a box, and the report log has a line).
int ChooseReplaySaveFile(std::string& strOut, const std::string& strStageName);

// Writes the current (nWhich 0) or the previous play's replay, with its progress snapshot, to the
// file at strPath. 1 written; 0 when it could not be, and the player was told in a box.
int SaveReplayFile(const std::string& strPath, int32_t nWhich);

// The main window's side of the two replay requests (user-interface thread).
// Saves the current (nWhich 0) or the previous play's replay where the player chooses: 1 saved,
// 0 cancelled, -1 the file could not be written (reported; the game goes on).
int SaveReplayViaDialog(int32_t nWhich);
// Reads a chosen replay file into the current replay, the working stage and its start copy and
// the live progress, and makes it the stage's file path so that a restart reads it again.
// 1 read, 0 refused (reported; nothing was changed).
int OpenReplayFile(const char* lpPath);
// Makes the main window use the two above.
void RegisterReplayRequests();
