#pragma once
// Where a frame is drawn. The 3D scene goes into a scene target (multisampled, and
// smaller than the window under a resolution scale); it is resolved into the final
// target at window size, on which the screen controls are drawn; the final target
// is what the window shows and what screenshots read.

#include <epoxy/gl.h>

namespace hollow {

class FrameTargets {
 public:
  FrameTargets() = default;
  ~FrameTargets();
  FrameTargets(const FrameTargets&) = delete;
  FrameTargets& operator=(const FrameTargets&) = delete;

  /// Sizes the targets (pixels, each at least 1; samples 0 or 2..8, capped by the driver).
  /// Cheap when nothing changed.
  void Fit(int width, int height, int sceneWidth, int sceneHeight, int samples);

  /// The framebuffer the scene is drawn into.
  GLuint scene() const { return sceneFbo_ ? sceneFbo_ : finalFbo_; }
  /// Copies the scene into the final target (nothing to do when they are one).
  void Resolve() const;
  GLuint final() const { return finalFbo_; }

  int width() const { return width_; }
  int height() const { return height_; }
  int sceneWidth() const { return sceneWidth_; }
  int sceneHeight() const { return sceneHeight_; }
  int samples() const { return samples_; }

 private:
  void Release();

  int width_ = 0, height_ = 0, sceneWidth_ = 0, sceneHeight_ = 0, samples_ = -1;
  GLuint finalFbo_ = 0, finalColor_ = 0, finalDepth_ = 0;
  GLuint sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;  // 0: the scene draws into final
  GLuint resolveFbo_ = 0, resolveColor_ = 0;               // multisampled and scaled
};

}  // namespace hollow
