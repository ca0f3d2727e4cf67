/*
 * Binds the component's field names to its members and keeps the World's render registry in step:
 * OnEnable adds this renderer, OnDisable takes the same pointer out again.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/render/RenderRegistry.h"

namespace hollow {

HOLLOW_TYPE(MeshRenderer) {
  t.Field("mesh", &MeshRenderer::mesh)
      .Field("color", &MeshRenderer::color)
      .Field("texture", &MeshRenderer::texture)
      .Field("emission", &MeshRenderer::emission)
      .Field("isStatic", &MeshRenderer::isStatic)
      .Field("castShadows", &MeshRenderer::castShadows);
}

void MeshRenderer::OnEnable() {
  RenderRegistry::Of(*world()).Add(this);
}

void MeshRenderer::OnDisable() {
  RenderRegistry::Of(*world()).Remove(this);
}

}  // namespace hollow
