/*
 * Converts OBJ text to an indexed triangle mesh in one pass over the lines, then fills in missing
 * normals in a second pass over the triangles. Positions, texture coordinates and normals gather
 * in separate lists, and each distinct combination a face names becomes one vertex. The first bad
 * line ends the parse with a message carrying its number. ParseFile only loads the text and hands
 * it to Parse.
 */
#include "platform/render/ObjParser.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>
#include <vector>

namespace hollow {
namespace {

// Walks one line word by word without copying; the words are views into the parsed text. An empty
// word means the line is used up, which callers use as their end test.
struct Cursor {
  std::string_view rest;

  void SkipSpace() {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  }
  std::string_view Word() {
    SkipSpace();
    size_t n = 0;
    while (n < rest.size() && rest[n] != ' ' && rest[n] != '\t') ++n;
    std::string_view w = rest.substr(0, n);
    rest.remove_prefix(n);
    return w;
  }
};

// The whole word must be a number, so "1.5x" fails. The finite check is needed because from_chars
// also accepts "inf" and "nan".
bool ParseFloat(std::string_view word, float& out) {
  if (word.empty()) return false;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  return ec == std::errc() && end == word.data() + word.size() && std::isfinite(out);
}

// Zero is refused because it names no element: counting starts at 1 forwards and at -1 backwards.
bool ParseIndex(std::string_view word, long& out) {
  if (word.empty()) return false;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  return ec == std::errc() && end == word.data() + word.size() && out != 0;
}

// OBJ indices count from 1; negative ones count back from the last element read.
bool Resolve(long index, size_t count, size_t& out) {
  // With 8 elements read, 1 gives 0 and -1 gives 7, while 9 and -9 give 8 and -1, which the next
  // check refuses.
  long resolved = index > 0 ? index - 1 : static_cast<long>(count) + index;
  if (resolved < 0 || static_cast<size_t>(resolved) >= count) return false;
  out = static_cast<size_t>(resolved);
  return true;
}

}  // namespace

std::optional<Mesh> ObjParser::Parse(std::string_view text, const std::string& label,
                                     std::string* error) {
  std::vector<Vec3> positions, normals;
  std::vector<Vec2> uvs;
  Mesh mesh;
  // (position, uv, normal) with SIZE_MAX for a missing part -> vertex index
  std::map<std::tuple<size_t, size_t, size_t>, uint32_t> known;
  std::vector<bool> needsNormal;
  int lineNo = 0;
  auto fail = [&](const std::string& why) -> std::optional<Mesh> {
    if (error) *error = label + ":" + std::to_string(lineNo) + ": " + why;
    return std::nullopt;
  };

  while (!text.empty()) {
    ++lineNo;
    size_t eol = text.find('\n');
    // A last line without a newline has eol at npos, and substr then takes all that is left.
    std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    // Files are read as binary, so the carriage return of a CRLF line end is still there.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    Cursor c{line};
    std::string_view kind = c.Word();
    if (kind.empty()) continue;

    if (kind == "v" || kind == "vn" || kind == "vt") {
      // Words after the wanted numbers are ignored, such as a third texture coordinate.
      int want = kind == "vt" ? 2 : 3;
      float v[3] = {0, 0, 0};
      for (int i = 0; i < want; ++i)
        if (!ParseFloat(c.Word(), v[i]))
          return fail(std::string(kind) + " needs " + std::to_string(want) + " numbers");
      if (kind == "v") positions.push_back({v[0], v[1], v[2]});
      if (kind == "vt") uvs.push_back({v[0], v[1]});
      if (kind == "vn") {
        Vec3 n{v[0], v[1], v[2]};
        // Normalizing a zero vector would give NaN; the limit is on the squared length, so it
        // equals a length of 1e-6.
        if (glm::dot(n, n) < 1e-12f) return fail("vn has zero length");
        normals.push_back(glm::normalize(n));
      }
    } else if (kind == "f") {
      std::vector<uint32_t> corners;
      for (std::string_view word = c.Word(); !word.empty(); word = c.Word()) {
        // "7/2/3" fills all three parts, "7//3" leaves the middle one empty and "7" fills only the
        // first.
        std::string_view parts[3];
        int count = 0;
        size_t start = 0;
        while (count < 3) {
          size_t slash = word.find('/', start);
          parts[count++] =
              word.substr(start, slash == std::string_view::npos ? slash : slash - start);
          if (slash == std::string_view::npos) break;
          start = slash + 1;
        }
        long raw = 0;
        size_t p = 0, t = SIZE_MAX, n = SIZE_MAX;
        if (!ParseIndex(parts[0], raw))
          return fail("bad face corner \"" + std::string(word) + "\"");
        // Only elements above this line count, so a face cannot refer to a position that comes
        // later.
        if (!Resolve(raw, positions.size(), p))
          return fail("position index " + std::to_string(raw) + " out of range (" +
                      std::to_string(positions.size()) + " read)");
        if (count > 1 && !parts[1].empty()) {
          if (!ParseIndex(parts[1], raw) || !Resolve(raw, uvs.size(), t))
            return fail("texture coordinate index in \"" + std::string(word) + "\" out of range");
        }
        if (count > 2 && !parts[2].empty()) {
          if (!ParseIndex(parts[2], raw) || !Resolve(raw, normals.size(), n))
            return fail("normal index in \"" + std::string(word) + "\" out of range");
        }
        // Corners share a vertex only if all three parts match. A cube of 8 positions with one
        // normal per side becomes 24 vertices, as each position meets three normals.
        auto key = std::make_tuple(p, t, n);
        auto it = known.find(key);
        if (it == known.end()) {
          MeshVertex v;
          v.position = positions[p];
          if (t != SIZE_MAX) v.uv = uvs[t];
          if (n != SIZE_MAX) v.normal = normals[n];
          // The index is the vertex count before the push below, so this must come first.
          // needsNormal grows with the vertices and keeps the same indexing.
          it = known.emplace(key, static_cast<uint32_t>(mesh.vertices.size())).first;
          mesh.vertices.push_back(v);
          needsNormal.push_back(n == SIZE_MAX);
        }
        corners.push_back(it->second);
      }
      if (corners.size() < 3) return fail("a face needs at least 3 corners");
      // Fans out from the first corner: a quad 0 1 2 3 becomes 0 1 2 and 0 2 3, and n corners give
      // n - 2 triangles in the same winding.
      for (size_t i = 1; i + 1 < corners.size(); ++i)
        mesh.indices.insert(mesh.indices.end(), {corners[0], corners[i], corners[i + 1]});
    }
    // Anything else (o, g, s, usemtl, mtllib, l, p) carries nothing the renderer uses.
  }
  if (mesh.indices.empty()) return fail("no faces");

  // Corners without a normal take the area-weighted normal of the faces around them.
  std::vector<Vec3> sums(mesh.vertices.size(), Vec3(0));
  for (size_t i = 0; i < mesh.indices.size(); i += 3) {
    uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], cc = mesh.indices[i + 2];
    // Left unnormalized on purpose: its length is twice the triangle's area, which is what gives
    // larger faces more weight.
    Vec3 face = glm::cross(mesh.vertices[b].position - mesh.vertices[a].position,
                           mesh.vertices[cc].position - mesh.vertices[a].position);
    for (uint32_t v : {a, b, cc}) sums[v] += face;
  }
  // Normals given by the file stay. Where the sum is nearly zero, as with triangles of no area, up
  // is used instead of dividing by zero.
  for (size_t v = 0; v < mesh.vertices.size(); ++v)
    if (needsNormal[v])
      mesh.vertices[v].normal =
          glm::dot(sums[v], sums[v]) > 1e-20f ? glm::normalize(sums[v]) : Vec3(0, 1, 0);
  return mesh;
}

std::optional<Mesh> ObjParser::ParseFile(const std::string& path, const std::string& label,
                                         std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = label + ": cannot be read";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // The temporary string lives until Parse returns, and the Mesh holds no views into it.
  return Parse(text.str(), label, error);
}

}  // namespace hollow
