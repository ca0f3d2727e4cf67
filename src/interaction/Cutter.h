#pragma once
// The carriable item (the bike's key, the cutters and the rest): TakeableBase with
// the item contract. Each operation sends one remote call through the item's own
// NetView, after its local step.

#include "interaction/TakeableBase.h"
#include "interaction/contract/ITakeable.h"

namespace hollow {

class Cutter : public TakeableBase, public ITakeable {
  HOLLOW_COMPONENT(Cutter, TakeableBase)

 public:
  std::string ItemName() const override { return itemName_; }
  void setItemName(std::string value) override { itemName_ = std::move(value); }
  std::string mesh() const override { return mesh_; }
  void setMesh(std::string value) override { mesh_ = std::move(value); }
  std::vector<Color> material() const override { return material_; }
  void setMaterial(std::vector<Color> value) override { material_ = std::move(value); }
  Vec3 localPosition() const override { return localPosition_; }
  void setLocalPosition(Vec3 value) override { localPosition_ = value; }
  Vec3 localRotation() const override { return localRotation_; }
  void setLocalRotation(Vec3 value) override { localRotation_ = value; }
  std::string takeClip() const override { return takeClip_; }
  void setTakeClip(std::string value) override { takeClip_ = std::move(value); }

  /// Layer CAMERA_LAYER here, then "SetTakeRPC" to all, buffered.
  void SetTake(int32_t ıd) override;
  /// "DestroyItem" to all, buffered.
  void Destroy() override;
  /// Layer INTERACT_LAYER here, then "SetDropRPC" to all, buffered.
  void SetDrop() override;
  /// "SetDropRPC" to all, not buffered.
  void SetDropRPCCall() override;

 protected:
  void Awake() override;

 private:
  void Send(std::string_view method, net::RpcTarget target);
  std::string itemName_;
  std::string mesh_;
  std::vector<Color> material_;
  Vec3 localPosition_{0};
  Vec3 localRotation_{0};
  std::string takeClip_;
};

}  // namespace hollow
