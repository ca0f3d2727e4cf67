#pragma once
// A linked OpenGL program with its uniform locations looked up once.

#include <epoxy/gl.h>

#include <optional>
#include <string>
#include <unordered_map>

namespace hollow {

class ShaderProgram {
 public:
  /// Compiles and links GLSL 3.30 sources; nullopt with `error` naming the stage and
  /// carrying the driver's message when that fails. Needs a current context.
  static std::optional<ShaderProgram> Build(const char* vertexSource, const char* fragmentSource,
                                            std::string* error);
  ShaderProgram(ShaderProgram&& other) noexcept;
  ShaderProgram& operator=(ShaderProgram&& other) noexcept;
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;
  ~ShaderProgram();

  GLuint id() const { return id_; }
  void Use() const { glUseProgram(id_); }
  /// Location of a uniform; -1 when the program has none of that name (setting it is harmless).
  GLint Uniform(const char* name);

 private:
  explicit ShaderProgram(GLuint id) : id_(id) {}
  GLuint id_ = 0;
  std::unordered_map<std::string, GLint> uniforms_;
};

}  // namespace hollow
