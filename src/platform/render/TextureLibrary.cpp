/*
 * Loads PNG files into OpenGL textures on first request and hands out the cached id afterwards,
 * with a white pixel standing in for whatever has no picture. Get fills the cache and Apply
 * changes the quality settings; both go through Configure, so textures loaded before and after a
 * change end up with the same settings. A current context is needed from construction to
 * destruction.
 */
#include "platform/render/TextureLibrary.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/render/MeshLibrary.h"

namespace hollow {

// White leaves a colour unchanged when multiplied, so an untextured mesh shows its plain vertex
// colour.
TextureLibrary::TextureLibrary(World& world) : world_(world) {
  const uint8_t pixel[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
      epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy_);
}

TextureLibrary::~TextureLibrary() {
  for (auto& [name, e] : textures_)
    if (e.id) glDeleteTextures(1, &e.id);
  glDeleteTextures(1, &white_);
}

GLuint TextureLibrary::Get(const std::string& name, const Component& user) {
  if (name.empty()) return white_;
  if (auto it = textures_.find(name); it != textures_.end())
    return it->second.id ? it->second.id : white_;

  // Stays at id 0 unless the upload below is reached.
  Entry entry;
  const std::string label = "content/textures/" + name;
  if (!IsContentName(name)) {
    world_.log().Error(user.describe() + ": texture \"" + name +
                       "\" is not a file under content/textures");
  } else {
    std::string path = world_.scenes().ContentPath("textures/" + name);
    int w = 0, h = 0, channels = 0;
    // Asking for 4 channels makes stb convert every picture to RGBA, so the buffer size is w * h *
    // 4 whatever the file holds.
    stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!pixels) {
      world_.log().Error(user.describe() + ": " + label + ": " +
                         (stbi_failure_reason() ? stbi_failure_reason() : "cannot be read"));
    } else {
      // Pictures store their top row first; textures start at the bottom.
      std::vector<uint8_t> flipped(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
      const size_t row = static_cast<size_t>(w) * 4;
      // In a picture 3 rows high, row 0 goes to row 2 and row 2 to row 0.
      for (int y = 0; y < h; ++y)
        std::memcpy(flipped.data() + static_cast<size_t>(h - 1 - y) * row,
                    pixels + static_cast<size_t>(y) * row, row);
      stbi_image_free(pixels);
      glGenTextures(1, &entry.id);
      glBindTexture(GL_TEXTURE_2D, entry.id);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
      glGenerateMipmap(GL_TEXTURE_2D);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
      while ((std::max(w, h) >> entry.levels) > 0) ++entry.levels;
      // The level count is by now 9 for a picture 256 wide and 100 high: 256 down to 1.
      Configure(entry);
    }
  }
  // Failures are stored as well, which keeps the file from being read and the error from being
  // logged on each call.
  textures_.emplace(name, entry);
  return entry.id ? entry.id : white_;
}

void TextureLibrary::Apply(int textureLimit, int anisotropy) {
  if (textureLimit == limit_ && anisotropy == anisotropy_) return;
  limit_ = textureLimit;
  anisotropy_ = anisotropy;
  for (const auto& [name, e] : textures_)
    if (e.id) Configure(e);
}

// The base level is capped at the last mip: with limit 3, a 4x4 picture has levels 0 to 2 and
// draws from level 2.
void TextureLibrary::Configure(const Entry& e) const {
  glBindTexture(GL_TEXTURE_2D, e.id);
  // The smaller mip levels stand in for a smaller texture.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, std::min(limit_, e.levels - 1));
  if (maxAnisotropy_ > 0) {
    // A level of 1 means no anisotropic filtering. Asking for 16 where the driver allows 8 gives
    // 8.
    float level = anisotropy_ > 0 ? std::min(static_cast<float>(anisotropy_), maxAnisotropy_) : 1;
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, level);
  }
}

}  // namespace hollow
