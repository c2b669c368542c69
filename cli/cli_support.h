// What the commands on the player's own data share: parts named on the command line, texts
// crossing between the terminal's UTF-8 and the system's GBK, and the exit codes.
#pragma once

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <string>

namespace vexa::cli {

// Exit codes: done; the store reported a failure; the request was refused before anything ran.
constexpr int kDone = 0;
constexpr int kStoreFailed = 1;
constexpr int kRefused = 2;

// Prints "vexa-match: <utf8>" to stderr and returns kRefused.
int Refuse(const std::string& utf8);

// The part named `text`: head, body, arm, waist, leg or the Chinese label; -1 for anything else.
int ParsePart(const std::string& text);
// "head", "body", "arm", "waist" or "leg".
std::string PartKeyword(int part);

// `utf8` in GBK; false when the text is not UTF-8 or holds a character GBK cannot.
bool ToSystemText(const std::string& utf8, std::string& gbk);

// Adds --data-dir to `command`, writing into `dataDir`.
void AddDataDir(CLI::App* command, std::string& dataDir);

// Messages the system shows in a message box go to stderr, in UTF-8; nobody answers a question
// there: it is shown and answered No.
void InstallStderrReporter();

// Prints `value` as one line of JSON.
void PrintJson(const nlohmann::json& value);

// Whether standard error is a terminal, where progress lines are shown. (Under node, the C
// library's answer is always yes; node's own is asked instead.)
bool StderrIsTerminal();

}  // namespace vexa::cli
