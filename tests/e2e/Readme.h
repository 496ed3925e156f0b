#pragma once
// What the README tells its reader, for the tests that hold it to what the player does. The README
// is read as a reader reads it: its lines wrapped anywhere, each run of blanks and line breaks one
// blank.
#include <string>

// The README quotes the line as the player prints it, in backquotes; a line that names the
// project folder is quoted with the README's own example folder.
void ExpectQuotedByTheReadme(std::string line, const std::string& folder = {});
// The README says these words.
void ExpectSaidByTheReadme(const std::string& words);
