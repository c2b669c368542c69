// The share form as the planner posts it, for the tests of the share service.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vexa::service {

// A valid form as the planner sends it; `changes` replace or add fields ("" removes one,
// "<empty>" leaves its value empty).
inline std::string Form(const std::map<std::string, std::string>& changes = {},
                        const std::string& mac = "AA-BB-CC-DD-EE-FF") {
  std::vector<std::pair<std::string, std::string>> fields = {
      {"remark", "a+b+%E4%B8%AD"},
      {"author_name", "x%2Dy"},
      {"weapon_slot_num", "2"},
      {"head_id", "1"},
      {"head_name", "%E5%A4%B4%E7%9B%94"},
      {"body_id", "5"},
      {"body_name", "%E9%93%81%E7%94%B2"},
      {"arm_id", "0"},
      {"arm_name", "%E4%BB%BB%E6%84%8F"},
      {"wst_id", "0"},
      {"wst_name", "%E4%BB%BB%E6%84%8F"},
      {"leg_id", "0"},
      {"leg_name", "%E4%BB%BB%E6%84%8F"},
      {"stone_str", "%E6%97%A0"},
      {"deco_str", "%E7%A9%BA%28%E4%BD%99%3A3%29"},
      {"skill_point_str", "%E6%94%BB%E5%87%BB%3A12%3B"},
      {"skill_str", ""},
      {"cailiao_str", ""},
      {"other_attribute", "x"},
      {"mac", mac},
  };
  std::string body;
  for (auto& [name, value] : fields) {
    auto change = changes.find(name);
    if (change != changes.end()) {
      if (change->second.empty()) continue;
      value = change->second == "<empty>" ? std::string() : change->second;
    }
    body += (body.empty() ? "" : "&") + name + "=" + value;
  }
  for (const auto& [name, value] : changes) {
    bool known = false;
    for (const auto& field : fields) known |= field.first == name;
    if (!known) body += "&" + name + "=" + value;
  }
  return body + "\r\n";
}

}  // namespace vexa::service
