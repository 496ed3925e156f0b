/*
 * Checks the player's README against what tests see, reading it with blanks collapsed so that
 * wrapped lines still match, and reporting any phrase or backquoted line it lacks.
 */
#include "tests/e2e/Readme.h"

#include <algorithm>
#include <cctype>

#include <gtest/gtest.h>

#include "tests/e2e/TestProject.h"

namespace {

std::string ReadmeAsRead()
{
    std::string text;
    // Leading blanks are dropped and each run of spaces or line breaks becomes one space, so "a\n
    // b" reads as "a b".
    for (const char c : ReadWholeFile(PLAYER_README)) {
        const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
        if (!blank) text += c;
        else if (!text.empty() && text.back() != ' ') text += ' ';
    }
    return text;
}

}  // namespace

void ExpectQuotedByTheReadme(std::string line, const std::string& folder)
{
    if (!folder.empty()) {
        std::string projectForm = folder;
        // The line carries the folder with backslashes, so "/tmp/p" is looked for as "\tmp\p".
        std::replace(projectForm.begin(), projectForm.end(), '/', '\\');
        line.replace(line.find(projectForm), projectForm.size(), "\\home\\me\\MyGame");
    }
    EXPECT_NE(ReadmeAsRead().find("`" + line + "`"), std::string::npos) << line;
}

void ExpectSaidByTheReadme(const std::string& words)
{
    EXPECT_NE(ReadmeAsRead().find(words), std::string::npos) << words;
}
