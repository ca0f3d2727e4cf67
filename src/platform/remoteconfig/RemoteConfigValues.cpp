/*
 * Turns a JSON document into string values by key and back, keeping no state between calls.
 * LoadValuesFile only reads bytes and hands them to ParseValues, so a file meets the same size and
 * shape checks as text passed in directly.
 */
#include "platform/remoteconfig/RemoteConfigValues.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

namespace hollow::remoteconfig {

std::optional<Values> ParseValues(std::string_view text, const std::string& label,
                                  std::string& error) {
  if (text.size() > kMaxDocumentBytes) {
    error = label + ": the configuration is " + std::to_string(text.size()) +
            " bytes, more than the " + std::to_string(kMaxDocumentBytes) + " allowed";
    return std::nullopt;
  }
  // With exceptions turned off, a syntax error gives a discarded value instead of a throw.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    error = label + ": the configuration is not JSON";
    return std::nullopt;
  }
  if (!doc.is_object()) {
    error = label + ": the configuration is not a JSON object of values by key";
    return std::nullopt;
  }
  Values values;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    // A string is stored without its JSON quotes; a number 1.5 becomes "1.5" and null becomes
    // "null".
    values[it.key()] = it->is_string() ? it->get<std::string>() : it->dump();
  }
  return values;
}

std::string SerializeValues(const Values& values) {
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [key, value] : values) doc[key] = value;
  return doc.dump();
}

std::optional<Values> LoadValuesFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return std::nullopt;
  }
  std::string text;
  // One byte past the limit is enough to refuse it.
  text.resize(kMaxDocumentBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A shorter file ends the read early, so gcount holds the real length; without this cut the zero
  // padding would reach the parser.
  text.resize(static_cast<size_t>(in.gcount()));
  return ParseValues(text, path, error);
}

}  // namespace hollow::remoteconfig
