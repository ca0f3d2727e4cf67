/*
 * Registers the recorder's members under the names that reflection finds them by, and manages a
 * temporary folder whose life is tied to its owner: made on construction, filled file by file,
 * removed on destruction.
 */
#include "TestComponents.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace hollow::test {

HOLLOW_TYPE(Recorder) {
  t.Field("number", &Recorder::number)
      .Field("speed", &Recorder::speed)
      .Field("label", &Recorder::label)
      .Field("flag", &Recorder::flag)
      .Field("offset", &Recorder::offset)
      .Field("turn", &Recorder::turn)
      .Field("other", &Recorder::other)
      .Field("peer", &Recorder::peer)
      .Field("peers", &Recorder::peers)
      .Field("numbers", &Recorder::numbers)
      .Field("onFire", &Recorder::onFire);
  t.Operation("Ping", &Recorder::Ping)
      .Operation("SetNumber", &Recorder::SetNumber)
      .Operation("Fire", &Recorder::Fire)
      .Rpc("Say", &Recorder::Say);
}

ContentDir::ContentDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "hollow-content-XXXXXX").string();
  // mkdtemp replaces the six X's inside tmpl itself, hence the writable data().
  path_ = mkdtemp(tmpl.data());
}

ContentDir::~ContentDir() {
  std::error_code ec;
  // The error_code overload reports failure without throwing, since a throw leaving a destructor
  // would end the program.
  std::filesystem::remove_all(path_, ec);
}

void ContentDir::Write(const std::string& relative, const std::string& text) const {
  std::filesystem::path p = std::filesystem::path(path_) / relative;
  // An ofstream does not create missing folders, so they have to exist first.
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

}  // namespace hollow::test
