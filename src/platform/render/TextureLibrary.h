#pragma once
// The textures the renderer has on the graphics card, by the name a MeshRenderer
// gives (a PNG under content/textures). Each is read once with its mipmaps; one that
// cannot be read is logged once and drawn plain white. The size limit and the
// anisotropic filtering of the quality settings apply to all of them.

#include <epoxy/gl.h>

#include <map>
#include <string>

namespace hollow {

class World;
class Component;

class TextureLibrary {
 public:
  explicit TextureLibrary(World& world);
  ~TextureLibrary();
  TextureLibrary(const TextureLibrary&) = delete;
  TextureLibrary& operator=(const TextureLibrary&) = delete;

  /// The texture of `name`; the white texture for an empty name or one that cannot be read
  /// (`user` is named in the message).
  GLuint Get(const std::string& name, const Component& user);
  GLuint white() const { return white_; }

  /// Texture limit 0..3 (each step halves the size drawn) and anisotropic level 0..16 (0 off).
  void Apply(int textureLimit, int anisotropy);

 private:
  struct Entry {
    GLuint id = 0;
    int levels = 1;
  };
  void Configure(const Entry& e) const;

  World& world_;
  GLuint white_ = 0;
  int limit_ = 0;
  int anisotropy_ = 0;
  float maxAnisotropy_ = 0;  // 0 when the driver has no anisotropic filtering
  std::map<std::string, Entry, std::less<>> textures_;  // id 0: failed
};

}  // namespace hollow
