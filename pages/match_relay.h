// MatchRelay: the listener of one search that hands the engine's two messages, posted on its
// worker thread, to the page's thread through a UiRelay. One relay per search, tagged with the
// generation it was made for, so a message of an earlier search can never be taken for one of
// the current search.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/match_engine.h"
#include "pages/ui_relay.h"

namespace vexa {

class MatchRelay : public MatchListener {
 public:
  using Progress = std::function<void(int examined)>;
  using Finished = std::function<void(std::vector<MatchResult>, std::optional<NoBuildExplanation>)>;

  // Both callbacks run on the page's thread, while `generation` is the relay's current one.
  MatchRelay(const UiRelay& relay, int generation, Progress progress, Finished finished)
      : relay_(relay),
        generation_(generation),
        progress_(std::move(progress)),
        finished_(std::move(finished)) {}

  void OnMatchProgress(int examinedCount) override {
    relay_.Post(generation_, [progress = progress_, examinedCount] { progress(examinedCount); });
  }

  void OnMatchFinished(std::vector<MatchResult> results,
                       std::optional<NoBuildExplanation> explanation) override {
    auto message =
        std::make_shared<std::pair<std::vector<MatchResult>, std::optional<NoBuildExplanation>>>(
            std::move(results), std::move(explanation));
    relay_.Post(generation_, [finished = finished_, message] {
      finished(std::move(message->first), std::move(message->second));
    });
  }

 private:
  const UiRelay& relay_;
  int generation_;
  Progress progress_;
  Finished finished_;
};

}  // namespace vexa
