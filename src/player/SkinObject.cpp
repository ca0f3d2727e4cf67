#include "player/SkinObject.h"

namespace hollow {

HOLLOW_TYPE(SkinObject) {
  t.Field("_skin", &SkinObject::_skin)
      .Field("cameraExaption", &SkinObject::cameraExaption)
      .Field("Holder", &SkinObject::Holder)
      .Field("PV", &SkinObject::PV)
      .Field("allJoints", &SkinObject::allJoints)
      .Field("allRigidbodyParts", &SkinObject::allRigidbodyParts)
      .Field("allColliders", &SkinObject::allColliders);
}

}  // namespace hollow
