// One subcommand of vexa-match, or a family of them: made on the parser (it adds its options
// there), it says whether the command line chose it and then runs on the opened files.
#pragma once

namespace vexa {
class CMatchDatabase;
}

namespace vexa::cli {

class Command {
 public:
  virtual ~Command() = default;
  // After parsing: whether the command line named this command.
  virtual bool Chosen() const = 0;
  // Runs the chosen command; returns the process exit code.
  virtual int Run(CMatchDatabase& db) const = 0;
};

}  // namespace vexa::cli
