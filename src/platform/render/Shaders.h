/*
 * Holds the GLSL for two programs: one that lights, shadows and fogs textured meshes, and one that
 * writes nothing but depth. Both vertex shaders take the position from slot 0 and the model matrix
 * from slot 5, so the same mesh buffers can feed either.
 */
#pragma once
// GLSL sources of the renderer's programs. Attribute slots follow MeshAttribute.

namespace hollow::shaders {

// Must equal MAX_LIGHTS inside kLitFragment: the shader text cannot see this constant, so change
// both together. A uLightCount above it would index past the uniform arrays.
inline constexpr int kMaxLights = 16;

// The mat4 at slot 5 fills slots 5 to 8, one per column, so nothing else may use those. The
// inverse transpose keeps normals perpendicular to the surface under uneven scale; it needs a
// model matrix that can be inverted.
inline constexpr const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aEmission;
layout(location = 5) in mat4 aModel;
uniform mat4 uViewProjection;
invariant gl_Position;  // the depth pre-pass must land on exactly the same depths
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vEmission;
void main() {
  vec4 world = aModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = transpose(inverse(mat3(aModel))) * aNormal;
  vUv = aUv;
  vColor = aColor;
  vEmission = aEmission.rgb;
  gl_Position = uViewProjection * world;
}
)";

// Reach falls to 0 at the light's range: at half of it x is 0.5, giving 0.75 / 7.25, about 0.10. A
// spot's inner cosine must exceed its edge cosine, or smoothstep is undefined. Shadow answers 1,
// fully lit, outside the map; the soft variant averages four taps 0.75 texels off centre. The tint
// comes after the fog and so colours it too.
inline constexpr const char* kLitFragment = R"(#version 330 core
const int MAX_LIGHTS = 16;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vEmission;
uniform sampler2D uTexture;
uniform vec3 uCamera;
uniform vec3 uAmbient;
uniform vec3 uTint;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform int uLightCount;
uniform vec4 uLightPosition[MAX_LIGHTS];   // xyz; w: 0 spot, 1 directional, 2 point
uniform vec4 uLightDirection[MAX_LIGHTS];  // where it shines; w: cosine of the cone's edge
uniform vec4 uLightColor[MAX_LIGHTS];      // colour times intensity; w: range
uniform float uLightInner[MAX_LIGHTS];     // cosine where the cone starts to fade
uniform int uShadowLight;                  // index of the lamp with a shadow map, or -1
uniform mat4 uShadowMatrix;
uniform sampler2DShadow uShadowMap;
uniform int uShadowSoft;
uniform float uShadowTexel;
out vec4 fragColor;

float Shadow(vec3 n) {
  vec4 s = uShadowMatrix * vec4(vWorld + n * 0.03, 1.0);
  vec3 p = s.xyz / s.w;
  if (s.w <= 0.0 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0)
    return 1.0;
  float z = p.z - 0.0003;
  if (uShadowSoft == 0) return texture(uShadowMap, vec3(p.xy, z));
  float sum = 0.0;
  for (int i = 0; i < 4; ++i) {
    vec2 o = vec2(float(i & 1) - 0.5, float(i >> 1) - 0.5) * 1.5 * uShadowTexel;
    sum += texture(uShadowMap, vec3(p.xy + o, z));
  }
  return sum * 0.25;
}

void main() {
  vec4 albedo = texture(uTexture, vUv) * vColor;
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 toCamera = uCamera - vWorld;
  float distance = length(toCamera);
  vec3 v = toCamera / max(distance, 1e-4);
  vec3 light = uAmbient;
  for (int i = 0; i < uLightCount; ++i) {
    int type = int(uLightPosition[i].w + 0.5);
    vec3 l;
    float reach = 1.0;
    if (type == 1) {
      l = -uLightDirection[i].xyz;
    } else {
      vec3 d = uLightPosition[i].xyz - vWorld;
      float dist = length(d);
      l = d / max(dist, 1e-4);
      float x = dist / max(uLightColor[i].w, 1e-3);
      reach = clamp(1.0 - x * x, 0.0, 1.0) / (1.0 + 25.0 * x * x);
      if (type == 0)
        reach *= smoothstep(uLightDirection[i].w, uLightInner[i], dot(-l, uLightDirection[i].xyz));
    }
    float ndl = dot(n, l);
    if (ndl <= 0.0 || reach <= 0.0) continue;
    float specular = pow(max(dot(n, normalize(l + v)), 0.0), 32.0) * 0.25;
    float shade = i == uShadowLight ? Shadow(n) : 1.0;
    light += uLightColor[i].rgb * (reach * shade * (ndl + specular));
  }
  vec3 color = albedo.rgb * light + vEmission;
  float fog = exp(-(uFogDensity * distance) * (uFogDensity * distance));
  color = mix(uFogColor, color, fog);
  fragColor = vec4(color * uTint, albedo.a);
}
)";

// Keeps the same two-step multiplication as kLitVertex; with gl_Position invariant in both, equal
// matrices give equal depths.
inline constexpr const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 5) in mat4 aModel;
uniform mat4 uLightViewProjection;
invariant gl_Position;
void main() {
  vec4 world = aModel * vec4(aPosition, 1.0);
  gl_Position = uLightViewProjection * world;
}
)";

// An empty main is enough, since the rasterizer writes the depth itself.
inline constexpr const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

}  // namespace hollow::shaders
