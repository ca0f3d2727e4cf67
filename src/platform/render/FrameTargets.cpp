/*
 * Owns the offscreen framebuffers a frame passes through and copies the scene into the final one.
 * Fit decides which exist: the final target in every case, a scene target when multisampling or
 * scaling is on, a resolve target when both are. Resolve reads the same handles, 0 meaning that
 * stage is absent, to choose between no copy, one blit and two. All of this, the destructor
 * included, needs the OpenGL context to be current.
 */
#include "platform/render/FrameTargets.h"

#include <algorithm>

namespace hollow {
namespace {

GLuint Renderbuffer(GLenum format, int width, int height, int samples) {
  GLuint rb = 0;
  glGenRenderbuffers(1, &rb);
  glBindRenderbuffer(GL_RENDERBUFFER, rb);
  if (samples > 0) {
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
  } else {
    glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
  }
  return rb;
}

GLuint Framebuffer(GLuint color, GLuint depth) {
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  if (depth)
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  return fbo;
}

void Blit(GLuint from, GLuint to, int fw, int fh, int tw, int th) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
  // Equal sizes are copied pixel for pixel and others smoothed. Only colour is copied; depth stays
  // behind in the source.
  glBlitFramebuffer(0, 0, fw, fh, 0, 0, tw, th, GL_COLOR_BUFFER_BIT,
                    fw == tw && fh == th ? GL_NEAREST : GL_LINEAR);
}

}  // namespace

FrameTargets::~FrameTargets() {
  Release();
}

// Zeroing the handles makes a second call harmless and lets Resolve and scene() see which targets
// are gone.
void FrameTargets::Release() {
  GLuint fbos[] = {finalFbo_, sceneFbo_, resolveFbo_};
  GLuint rbs[] = {finalColor_, finalDepth_, sceneColor_, sceneDepth_, resolveColor_};
  for (GLuint f : fbos)
    if (f) glDeleteFramebuffers(1, &f);
  for (GLuint r : rbs)
    if (r) glDeleteRenderbuffers(1, &r);
  finalFbo_ = finalColor_ = finalDepth_ = sceneFbo_ = sceneColor_ = sceneDepth_ = 0;
  resolveFbo_ = resolveColor_ = 0;
}

void FrameTargets::Fit(int width, int height, int sceneWidth, int sceneHeight, int samples) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  sceneWidth = std::clamp(sceneWidth, 1, width);
  sceneHeight = std::clamp(sceneHeight, 1, height);
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // A request of 1 means no multisampling, and 8 under a driver limit of 4 becomes 4. The check
  // after it catches a limit below 2.
  samples = samples >= 2 ? std::min(samples, static_cast<int>(maxSamples)) : 0;
  if (samples < 2) samples = 0;
  // The adjusted values are compared, so asking for more samples than the driver has does not
  // rebuild on each call. samples_ starts at -1, which no request yields, so the first call
  // builds.
  if (width == width_ && height == height_ && sceneWidth == sceneWidth_ &&
      sceneHeight == sceneHeight_ && samples == samples_)
    return;
  Release();
  width_ = width;
  height_ = height;
  sceneWidth_ = sceneWidth;
  sceneHeight_ = sceneHeight;
  samples_ = samples;

  finalColor_ = Renderbuffer(GL_RGBA8, width, height, 0);
  finalDepth_ = Renderbuffer(GL_DEPTH24_STENCIL8, width, height, 0);
  finalFbo_ = Framebuffer(finalColor_, finalDepth_);
  bool scaled = sceneWidth != width || sceneHeight != height;
  if (samples > 0 || scaled) {
    sceneColor_ = Renderbuffer(GL_RGBA8, sceneWidth, sceneHeight, samples);
    sceneDepth_ = Renderbuffer(GL_DEPTH24_STENCIL8, sceneWidth, sceneHeight, samples);
    sceneFbo_ = Framebuffer(sceneColor_, sceneDepth_);
  }
  // A multisampled picture resolves only at its own size; scaling needs a step between.
  if (samples > 0 && scaled) {
    resolveColor_ = Renderbuffer(GL_RGBA8, sceneWidth, sceneHeight, 0);
    resolveFbo_ = Framebuffer(resolveColor_, 0);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void FrameTargets::Resolve() const {
  if (!sceneFbo_) return;
  if (resolveFbo_) {
    // For a 960x540 scene in a 1920x1080 window, the samples are merged at 960x540 and the result
    // is then stretched.
    Blit(sceneFbo_, resolveFbo_, sceneWidth_, sceneHeight_, sceneWidth_, sceneHeight_);
    Blit(resolveFbo_, finalFbo_, sceneWidth_, sceneHeight_, width_, height_);
  } else {
    Blit(sceneFbo_, finalFbo_, sceneWidth_, sceneHeight_, width_, height_);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace hollow
