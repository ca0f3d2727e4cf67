/*
 * Matches arguments against a table of declared options and stores each value through the reader
 * its declaration supplied. The typed declarations wrap their range checks and output pointers in
 * such readers, while a flag carries a bare pointer instead. Parsing walks the list once, and the
 * first failure leaves its reason in the error text.
 */
#include "platform/engine/ArgParser.h"

#include <cmath>
#include <cstdlib>

namespace hollow {

ArgParser& ArgParser::Flag(std::string name, bool* out) {
  return Add({std::move(name), {}, nullptr, out});
}

ArgParser& ArgParser::Text(std::string name, std::string* out, std::string what) {
  return Read(std::move(name), std::move(what), [out](std::string_view text) {
    if (text.empty()) return false;
    *out = std::string(text);
    return true;
  });
}

ArgParser& ArgParser::Number(std::string name, double lo, double hi, double* out,
                             std::string what) {
  return Read(std::move(name), std::move(what), [lo, hi, out](std::string_view text) {
    // The output is written only on success, so a refused value leaves the caller's default in
    // place.
    std::optional<double> v = ReadNumber(text, lo, hi);
    if (v) *out = *v;
    return v.has_value();
  });
}

ArgParser& ArgParser::Read(std::string name, std::string what,
                           std::function<bool(std::string_view)> read) {
  return Add({std::move(name), std::move(what), std::move(read), nullptr});
}

ArgParser& ArgParser::Add(Option option) {
  options_.push_back(std::move(option));
  return *this;
}

ArgParser::Outcome ArgParser::Parse(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return Parse(args);
}

// Outputs are stored as the walk goes, so after Bad or Help the options read earlier have already
// changed their targets. The clearing below resets only the parser's own record of the last run.
ArgParser::Outcome ArgParser::Parse(const std::vector<std::string>& args) {
  given_.clear();
  error_.clear();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") return Outcome::Help;
    const Option* option = nullptr;
    // There is no early exit: if a name was declared twice, the later declaration is the one used.
    for (const Option& o : options_)
      if (o.name == arg) option = &o;
    if (!option) return Fail("unknown argument " + arg);
    // Last one wins would quietly drop the first; say so instead.
    if (!given_.insert(arg).second) return Fail(arg + " is given twice");
    if (option->flag) {
      *option->flag = true;
      continue;
    }
    // An option right after is a forgotten value, not the value.
    if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)
      return Fail(arg + " needs " + option->what);
    // Advancing i consumes the value, so the loop never takes it for an option. A single leading
    // dash passes the test above, which lets "-5" through as a number.
    const std::string& value = args[++i];
    if (!option->read(value))
      return Fail(arg + " needs " + option->what + ", not \"" + value + "\"");
  }
  return Outcome::Run;
}

ArgParser::Outcome ArgParser::Fail(std::string why) {
  error_ = std::move(why);
  return Outcome::Bad;
}

std::optional<int64_t> ArgParser::ReadInt(std::string_view text, int64_t lo, int64_t hi) {
  bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  // 18 digits cannot overflow; longer ones are out of any range the apps take.
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  // The sign was cut off first, so "-12" builds 1, then 12, and is negated here before the range
  // check.
  if (negative) v = -v;
  if (v < lo || v > hi) return std::nullopt;
  return v;
}

std::optional<double> ArgParser::ReadNumber(std::string_view text, double lo, double hi) {
  // strtod also takes spaces, hexadecimal, "inf" and "nan": only plain decimals here.
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
      return std::nullopt;
  std::string copy(text);
  char* end = nullptr;
  double v = std::strtod(copy.c_str(), &end);
  // The character filter still admits "1-2" or "1e", where strtod stops early and end falls short
  // of the text's end. "1e999" is read whole but overflows to infinity, which isfinite refuses.
  if (end != copy.c_str() + copy.size() || !std::isfinite(v) || v < lo || v > hi)
    return std::nullopt;
  return v;
}

}  // namespace hollow
