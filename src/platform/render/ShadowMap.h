#pragma once
// The depth picture one lamp sees, for the shadows it casts.

#include <epoxy/gl.h>

namespace hollow {

class ShadowMap {
 public:
  ShadowMap() = default;
  ~ShadowMap();
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;

  /// Makes the map `size` texels square (a power of two, 512..4096); cheap when it already is.
  void Fit(int size);
  /// Binds the map's framebuffer and viewport, cleared, for drawing depth.
  void Begin() const;
  GLuint texture() const { return texture_; }
  int size() const { return size_; }

 private:
  int size_ = 0;
  GLuint fbo_ = 0;
  GLuint texture_ = 0;
};

}  // namespace hollow
