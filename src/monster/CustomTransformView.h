#pragma once
// The monster's synchronisation: the host sends its position, rotation and agent
// velocity; every other client warps its agent there, turns it and lets it go on at
// that velocity until the next state.

#include "platform/engine/Behaviour.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/net/NetStream.h"

namespace hollow {

class CustomTransformView : public Behaviour, public net::NetObserved {
  HOLLOW_COMPONENT(CustomTransformView, Behaviour)

 public:
  Ref<NavMeshAgent> agent;

  void OnSerializeView(net::NetStream& stream) override;
};

}  // namespace hollow
