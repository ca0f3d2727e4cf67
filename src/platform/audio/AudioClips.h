#pragma once
// The clips of one World by name: the stock clips made in code (made the first time
// they are asked for) and any registered at run time. Clips stay until the World
// goes, so a playing voice can hold on to one.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/AudioClip.h"

namespace hollow {

class Log;
class World;

class AudioClips {
 public:
  explicit AudioClips(Log& log);

  /// The library of `world` (its AudioSystem's, which is added on first use).
  static AudioClips& Of(World& world);

  /// The clip called `name`, or nullptr. Valid for the library's lifetime.
  const AudioClip* Find(std::string_view name);
  /// True when Find would give a clip.
  bool Has(std::string_view name) const;
  /// Adds a clip; false, with one logged line, when its name is taken (stock names
  /// included) or the clip is unusable.
  bool Register(AudioClip clip);

 private:
  Log& log_;
  std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips_;
};

}  // namespace hollow
