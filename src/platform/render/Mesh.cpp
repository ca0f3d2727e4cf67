#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>

namespace hollow {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSegments = 24;  // around the Y axis
constexpr int kRings = 16;     // pole to pole on round shapes

// One point of a shape's outline in the XY half-plane, turned about Y to make the surface.
struct ProfilePoint {
  float radius;
  float y;
  Vec2 normal;  // (outward, up)
};

// Adds triangle a, b, c wound so that it faces where its vertices' normals point; drops
// triangles with no area (poles, hard edges where two outline points coincide).
void AddFacing(Mesh& m, uint32_t a, uint32_t b, uint32_t c) {
  const MeshVertex& va = m.vertices[a];
  const MeshVertex& vb = m.vertices[b];
  const MeshVertex& vc = m.vertices[c];
  Vec3 face = glm::cross(vb.position - va.position, vc.position - va.position);
  if (glm::dot(face, face) < 1e-14f) return;
  if (glm::dot(face, va.normal + vb.normal + vc.normal) < 0) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

Mesh Lathe(const std::vector<ProfilePoint>& profile) {
  Mesh m;
  float yMin = profile.front().y, yMax = profile.front().y;
  for (const auto& p : profile) {
    yMin = std::min(yMin, p.y);
    yMax = std::max(yMax, p.y);
  }
  const float ySpan = yMax > yMin ? yMax - yMin : 1;
  for (const auto& p : profile) {
    Vec2 n = glm::normalize(p.normal);
    for (int j = 0; j <= kSegments; ++j) {
      float a = 2 * kPi * static_cast<float>(j) / kSegments;
      float s = std::sin(a), c = std::cos(a);
      MeshVertex v;
      v.position = {p.radius * s, p.y, p.radius * c};
      v.normal = glm::normalize(Vec3(n.x * s, n.y, n.x * c));
      v.uv = {static_cast<float>(j) / kSegments, (p.y - yMin) / ySpan};
      m.vertices.push_back(v);
    }
  }
  const uint32_t row = kSegments + 1;
  for (uint32_t i = 0; i + 1 < profile.size(); ++i) {
    for (uint32_t j = 0; j < kSegments; ++j) {
      uint32_t v00 = i * row + j, v01 = v00 + 1, v10 = v00 + row, v11 = v10 + 1;
      AddFacing(m, v00, v10, v11);
      AddFacing(m, v00, v11, v01);
    }
  }
  return m;
}

// A quarter or half circle of outline points about `centerY`, from angle `from` to `to`
// (0 is straight down, pi straight up).
void AddArc(std::vector<ProfilePoint>& out, float centerY, float radius, float from, float to,
            int steps) {
  for (int k = 0; k <= steps; ++k) {
    float phi = from + (to - from) * static_cast<float>(k) / static_cast<float>(steps);
    float s = std::sin(phi), c = std::cos(phi);
    out.push_back({radius * s, centerY - radius * c, {s, -c}});
  }
}

}  // namespace

Mesh Mesh::Box() {
  Mesh m;
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (Vec3 n : normals) {
    Vec3 v = n.y != 0 ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    Vec3 u = glm::cross(v, n);
    auto base = static_cast<uint32_t>(m.vertices.size());
    const Vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (Vec2 c : corners)
      m.vertices.push_back({0.5f * (n + c.x * u + c.y * v), n, (c + Vec2(1)) * 0.5f});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  return m;
}

Mesh Mesh::Plane() {
  Mesh m;
  const Vec3 up{0, 1, 0};
  m.vertices = {{{-5, 0, -5}, up, {0, 0}},
                {{-5, 0, 5}, up, {0, 1}},
                {{5, 0, 5}, up, {1, 1}},
                {{5, 0, -5}, up, {1, 0}}};
  m.indices = {0, 1, 2, 0, 2, 3};
  return m;
}

Mesh Mesh::Sphere() {
  std::vector<ProfilePoint> p;
  AddArc(p, 0, 0.5f, 0, kPi, kRings);
  return Lathe(p);
}

Mesh Mesh::Capsule() {
  std::vector<ProfilePoint> p;
  AddArc(p, -0.5f, 0.5f, 0, kPi / 2, kRings / 2);
  AddArc(p, 0.5f, 0.5f, kPi / 2, kPi, kRings / 2);
  return Lathe(p);
}

Mesh Mesh::Cylinder() {
  return Lathe({{0, -1, {0, -1}},
                {0.5f, -1, {0, -1}},
                {0.5f, -1, {1, 0}},
                {0.5f, 1, {1, 0}},
                {0.5f, 1, {0, 1}},
                {0, 1, {0, 1}}});
}

Mesh Mesh::Cone() {
  const Vec2 side{1, 0.5f};  // outward and up across the slope from (0.5, -0.5) to (0, 0.5)
  return Lathe({{0, -0.5f, {0, -1}}, {0.5f, -0.5f, {0, -1}}, {0.5f, -0.5f, side}, {0, 0.5f, side}});
}

std::optional<Mesh> Mesh::Builtin(std::string_view name) {
  if (name == "box") return Box();
  if (name == "plane") return Plane();
  if (name == "sphere") return Sphere();
  if (name == "capsule") return Capsule();
  if (name == "cylinder") return Cylinder();
  if (name == "cone") return Cone();
  return std::nullopt;
}

Vec3 Mesh::boundsMin() const {
  if (vertices.empty()) return Vec3(0);
  Vec3 lo = vertices.front().position;
  for (const auto& v : vertices) lo = glm::min(lo, v.position);
  return lo;
}

Vec3 Mesh::boundsMax() const {
  if (vertices.empty()) return Vec3(0);
  Vec3 hi = vertices.front().position;
  for (const auto& v : vertices) hi = glm::max(hi, v.position);
  return hi;
}

}  // namespace hollow
