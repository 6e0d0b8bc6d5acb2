#pragma once

#include <chrono>
#include <string>
#include <vector>

// Starts "program arguments" as a new process. The arguments are split at
// blanks, double quotes grouping. With wait set, returns after the process
// ended. True when the process started.
bool StartProgram(const std::string& program, const std::string& arguments, bool wait);

// Starts the program with exactly these arguments (code page 1257), each
// handed over as it stands: no shell and no splitting, so blanks, quotes
// or a leading '-' inside one stay in that one argument.
bool StartProgramWithArguments(const std::string& program, const std::vector<std::string>& arguments, bool wait);

// Hands a file (a stored path) or an address with its scheme ("http:",
// "mailto:"; code page 1257) to the program the desktop opens it with,
// through xdg-open, whose answer is waited for under a wait cursor, the
// windows drawn meanwhile and the user's input kept for later; false
// when it could not start or says that no program took it. An opener that
// has not answered after a few seconds runs the program itself, which took
// the target.
bool OpenFileWithDefaultProgram(const std::string& storedPath);
bool OpenUrlWithDefaultProgram(const std::string& url);
// Another program in xdg-open's place, waited for that long; empty
// restores xdg-open.
void SetDefaultProgramOpenerForTesting(const std::string& program,
                                       std::chrono::milliseconds answerWait = std::chrono::hours(1));

// The platform's text for an error number, in code page 1257.
std::string SystemErrorText(int error);

// No process of this machine has the number: the program that wrote it
// into a file's name is gone. False for any doubt.
bool IsProcessGone(long processId);
