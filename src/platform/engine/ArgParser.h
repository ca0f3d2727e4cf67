#pragma once
// Command-line arguments of the apps. Each option is declared once with what it
// takes; one pass then reads the arguments and stops at the first bad one with a
// one-line reason that names it.
//
//   ArgParser args;
//   args.Flag("--headless", &headless).Number("--seconds", 0.0, 86400.0, &seconds, "...");
//   switch (args.Parse(argc, argv)) { ... }

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace hollow {

class ArgParser {
 public:
  enum class Outcome {
    Run,   ///< every argument was read
    Help,  ///< --help (or -h) was given: print the usage and stop
    Bad,   ///< see error()
  };

  /// `name` alone sets `*out` to true.
  ArgParser& Flag(std::string name, bool* out);
  /// `name TEXT`, any text that is not empty. `what` completes "NAME needs ...".
  ArgParser& Text(std::string name, std::string* out, std::string what);
  /// `name N`, a whole decimal number from `lo` to `hi` (both within int64_t).
  template <class T>
  ArgParser& Int(std::string name, T lo, T hi, T* out, std::string what) {
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
    return Read(std::move(name), std::move(what), [lo, hi, out](std::string_view text) {
      std::optional<int64_t> v = ReadInt(text, static_cast<int64_t>(lo), static_cast<int64_t>(hi));
      if (v) *out = static_cast<T>(*v);
      return v.has_value();
    });
  }
  /// `name X`, a finite decimal number from `lo` to `hi`.
  ArgParser& Number(std::string name, double lo, double hi, double* out, std::string what);
  /// `name VALUE`, read by `read`, which stores it and returns false when it is bad.
  ArgParser& Read(std::string name, std::string what, std::function<bool(std::string_view)> read);

  /// Reads argv[1..argc).
  Outcome Parse(int argc, const char* const* argv);
  Outcome Parse(const std::vector<std::string>& args);

  /// Why the last Parse was Bad, in one line naming the argument.
  const std::string& error() const { return error_; }
  /// True when the last Parse read option `name`.
  bool given(std::string_view name) const { return given_.count(name) > 0; }

  /// A whole decimal number ("-12", "7") from `lo` to `hi`; nothing for anything else.
  static std::optional<int64_t> ReadInt(std::string_view text, int64_t lo, int64_t hi);
  /// A finite decimal number ("0.5", "2", "1e3") from `lo` to `hi`; nothing otherwise.
  static std::optional<double> ReadNumber(std::string_view text, double lo, double hi);

 private:
  struct Option {
    std::string name;
    std::string what;                            // empty for a flag
    std::function<bool(std::string_view)> read;  // nullptr for a flag
    bool* flag = nullptr;
  };
  ArgParser& Add(Option option);
  Outcome Fail(std::string why);

  std::vector<Option> options_;
  std::set<std::string, std::less<>> given_;
  std::string error_;
};

}  // namespace hollow
