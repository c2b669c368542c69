/*
 * Gives the commands one way to refuse a request, name an armour part, cross between UTF-8 and
 * GBK, and print. Refusals and reported messages go to stderr, which leaves stdout to results such
 * as JSON.
 */
#include "cli/cli_support.h"

#include <unistd.h>

#include <cstdio>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "store/encoding.h"
#include "store/report.h"
#include "store/shared_types.h"

namespace vexa::cli {
namespace {

// The index is the part number, so this order must agree with the numbers PartOfLabel returns.
const char* const kPartKeywords[kPartCount] = {"head", "body", "arm", "waist", "leg"};

}  // namespace

int Refuse(const std::string& utf8) {
  std::fprintf(stderr, "vexa-match: %s\n", utf8.c_str());
  return kRefused;
}

int ParsePart(const std::string& text) {
  for (int part = 0; part < kPartCount; ++part) {
    if (text == kPartKeywords[part]) return part;
  }
  std::string gbk;
  // Labels are compared in GBK, so text that cannot be converted cannot be one and gives -1.
  return ToSystemText(text, gbk) ? PartOfLabel(gbk) : -1;
}

std::string PartKeyword(int part) { return IsPart(part) ? kPartKeywords[part] : std::string(); }

bool ToSystemText(const std::string& utf8, std::string& gbk) { return TryUtf8ToLocal(utf8, gbk); }

void AddDataDir(CLI::App* command, std::string& dataDir) {
  command->add_option("--data-dir", dataDir,
                      "Directory holding test.db, user.db and config.ini "
                      "(default: the directory of this program)");
}

// dump throws on a string that is not valid UTF-8, so GBK text must be converted before it is put
// into `value`.
void PrintJson(const nlohmann::json& value) { std::printf("%s\n", value.dump().c_str()); }

bool StderrIsTerminal() {
#ifdef __EMSCRIPTEN__
  // node's streams belong to its main thread; this one may be a worker.
  return MAIN_THREAD_EM_ASM_INT({
           return typeof process == 'object' && process.stderr && process.stderr.isTTY ? 1 : 0;
         }) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

void InstallStderrReporter() {
  InstallReporter([](const Message& message) {
    std::fprintf(stderr, "%s\n", ToUtf8(message.Text).c_str());
    return false;
  });
}

}  // namespace vexa::cli
