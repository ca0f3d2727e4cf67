#pragma once
// The values a remote configuration service hands out: string values by key. A
// values document is one JSON object; a member that is a string is its value as is,
// any other JSON value (an object, a number) is kept as its compact JSON text, so a
// deployment writes a nested document as it is.
//
//   {"Game_Start_Data": {"gameVersion": "1.0", "Popup": true}}

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace hollow::remoteconfig {

using Values = std::map<std::string, std::string>;

/// The HTTP path of the document on a configuration server.
inline constexpr const char* kConfigPath = "/config";

/// The largest values document read, in bytes; a larger one is refused whole.
inline constexpr size_t kMaxDocumentBytes = 256 * 1024;

/// Reads a values document. On failure returns nothing and sets `error` to one line
/// naming `label` (a file or an address) and the fault.
std::optional<Values> ParseValues(std::string_view text, const std::string& label,
                                  std::string& error);
/// The document of `values`: one JSON object of strings.
std::string SerializeValues(const Values& values);
/// Reads the values document in the file at `path`.
std::optional<Values> LoadValuesFile(const std::string& path, std::string& error);

}  // namespace hollow::remoteconfig
