/*
 * Runs the ride as local steps joined by remote calls. Interact arrives on a client, claims the
 * bike and seats the character, and the client that owns that character goes on to Local. Local
 * rewires the get-out button and either shows an error or offers the drive button. From there
 * StartEngine, EscapeButton and StartGas run in that order on the rider's client, while
 * StartEngineRPC and StartGasRPC carry the sound and animation to the room. isDriving and the
 * object's layer change together: Interact takes both, CantDrive gives both back.
 */
#include "interaction/Bike.h"

#include "platform/engine/Log.h"

#include "interaction/contract/ITakeable.h"
#include "platform/net/NetClient.h"
#include "player/Hand.h"
#include "player/PlayerController.h"
#include "session/PlayerManager.h"
#include "session/vocabulary.h"
#include "ui/GameInput.h"
#include "ui/TouchController.h"
#include "ui/UIevent.h"

namespace hollow {

namespace {
constexpr std::string_view kCantDrive = "CantDrive";
constexpr std::string_view kStartEngineRpc = "StartEngineRPC";
constexpr std::string_view kStartGasRpc = "StartGasRPC";
constexpr int kFreeLayer = 8;  // the aim ray finds the bike
constexpr int kTakenLayer = 0;

void ShowObject(ObjectRef& o, bool shown) {
  if (Object* object = o.get()) object->SetActive(shown);
}

void ShowError(Ref<Text>& text, const char* what) {
  if (Text* t = text.get()) {
    t->text = what;
    t->object()->SetActive(true);
  }
}

}  // namespace

HOLLOW_TYPE(Bike) {
  t.Field("_UIevents", &Bike::_UIevents)
      .Field("GetOutButton", &Bike::GetOutButton)
      .Field("DropButton", &Bike::DropButton)
      .Field("bikeParts", &Bike::bikeParts)
      .Field("sitPos", &Bike::sitPos)
      .Field("outPos", &Bike::outPos)
      .Field("PV", &Bike::PV)
      .Field("errorText", &Bike::errorText)
      .Field("driveButton", &Bike::driveButton)
      .Field("gasButton", &Bike::gasButton)
      .Field("source", &Bike::source)
      .Field("startEngine", &Bike::startEngine)
      .Field("engineLoop", &Bike::engineLoop)
      .Field("animator", &Bike::animator)
      .Field("_fuel", &Bike::_fuel)
      .Rpc(session::rpc::Interact.data(), &Bike::Interact, RpcSender::Anyone)
      .Rpc(kCantDrive.data(), &Bike::CantDrive, RpcSender::Anyone)
      .Rpc(kStartEngineRpc.data(), &Bike::StartEngineRPC, RpcSender::Anyone)
      .Rpc(kStartGasRpc.data(), &Bike::StartGasRPC, RpcSender::Anyone)
      .Operation("Local", &Bike::Local)
      .Operation("GetOut", &Bike::GetOut)
      .Operation("StartEngine", &Bike::StartEngine)
      .Operation("StartGas", &Bike::StartGas)
      .Operation("FinishGame", &Bike::FinishGame);
}

// Local compares ClassName() with the carried item's name, so the class name set here decides
// which item counts as the key.
void Bike::Awake() {
  setCanInteract(true);
  setUseHand(_UseHand);
  setOnInteractEvent(_OnInteract);
  setTipText(_TipText);
  setClassName(_Classname);
}

void Bike::Update() {
  // The rider's keys press the buttons the bike offers: only the rider's screen shows them.
  auto shown = [](const ObjectRef& o) { return o && o->activeInHierarchy(); };
  // A button under a hidden parent does not count as shown. The else allows one press per frame,
  // so a single frame cannot start both the engine and the gas.
  if (shown(driveButton) && GameInput::Pressed("Drive"))
    StartEngine();
  else if (shown(gasButton) && GameInput::Pressed("Gas"))
    StartGas();
}

void Bike::Interact(int32_t viewıd) {
  net::NetView* view = net::NetClient::Of(*world()).GetView(viewıd);
  if (!view) {
    log().Warning(describe() + ": no character with view id " + std::to_string(viewıd) +
                  "; nobody gets on");
    return;
  }
  // The first call to arrive wins. If views 5 and 7 both ask, the second finds isDriving set and
  // is neither seated nor given the controls.
  if (isDriving) return;
  isDriving = true;
  object()->setLayer(kTakenLayer);
  Transform* character = view->transform();
  // Parenting makes the character travel with the bike, and the pose then puts it exactly on the
  // seat. Without a seat the character stays where it stands, but the bike still counts as taken.
  if (Transform* seat = sitPos.get()) {
    character->SetParent(seat);
    character->SetPositionAndRotation(seat->position(), seat->rotation());
  }
  if (view->isMine()) Local(ObjectRef(view->object()));
}

void Bike::Local(ObjectRef Parent) {
  Object* rider = Parent.get();
  if (!rider) return;
  if (UIevent* screen = _UIevents.get()) screen->PlayableModActive(false);
  if (Button* getOut = GetOutButton.get()) {
    // The button outlives a ride, so a listener left on it would call GetOut for an earlier rider
    // as well.
    getOut->onClick.RemoveAllListeners();
    // The listener holds a Ref and looks the bike up on each click, so a click after the bike is
    // gone does nothing.
    Ref<Bike> self(this);
    getOut->onClick.AddListener([self, Parent] {
      if (Bike* bike = self.get()) bike->GetOut(Parent);
    });
    getOut->object()->SetActive(true);
  }
  auto* controller = rider->GetComponent<PlayerController>();
  if (controller) {
    controller->locked = true;
    if (TouchController* touch = controller->touchController.get()) touch->setEnabled(false);
  }
  Hand* hand = controller ? controller->handInteract.get() : nullptr;
  ITakeable* carried = hand ? hand->Handitem() : nullptr;
  log().Info("Bike: carried item " + (carried ? carried->ItemName() : std::string("none")));

  // The checks go key, parts, fuel, and only the first failure is shown. With the right item in
  // hand, one part unrepaired and an empty tank, the rider reads kFixBike, not kOutOfGas. A
  // missing tank counts as out of gas.
  if (!carried || carried->ItemName() != ClassName()) {
    ShowError(errorText, kNeedKey);
  } else if (!CheckPrepaire()) {
    ShowError(errorText, kFixBike);
  } else if (Fuel* tank = _fuel.get(); tank && tank->isFull) {
    ShowObject(driveButton, true);
  } else {
    ShowError(errorText, kOutOfGas);
  }
}

bool Bike::CheckPrepaire() const {
  // A part still needs repair while it can be interacted with, so one such part among three is
  // enough to return false. Null references are skipped and do not hold the bike back.
  for (const Ref<Interactable>& part : bikeParts) {
    const Interactable* p = part.get();
    if (p && p->CanInteract()) return false;
  }
  return true;
}

void Bike::GetOut(ObjectRef Parent) {
  // Buffered because the use that seated the rider is buffered too: a later joiner replays both
  // and ends with a free bike.
  if (net::NetView* view = PV.get()) view->RPC(kCantDrive, net::RpcTarget::AllBuffered);
  if (UIevent* screen = _UIevents.get()) screen->PlayableModActive(true);
  Object* rider = Parent.get();
  auto* controller = rider ? rider->GetComponent<PlayerController>() : nullptr;
  Hand* hand = controller ? controller->handInteract.get() : nullptr;
  // A missing rider, controller or hand is treated like an empty hand, so the drop button stays up
  // only for an item really held.
  if (!hand || !hand->holding()) ShowObject(DropButton, false);
  if (Text* t = errorText.get()) t->object()->SetActive(false);
  ShowObject(driveButton, false);
  if (Button* getOut = GetOutButton.get()) {
    getOut->onClick.RemoveAllListeners();
    getOut->object()->SetActive(false);
  }
  if (controller) {
    controller->locked = false;
    if (TouchController* touch = controller->touchController.get()) touch->setEnabled(true);
  }
  // The bike is released and the screen restored before this return, so both happen even when the
  // rider's object no longer exists.
  if (!rider) return;
  Transform* character = rider->transform();
  // Unparent first, or the character would stay attached to the seat and follow the bike.
  character->SetParent(nullptr);
  if (Transform* out = outPos.get())
    character->SetPositionAndRotation(out->position(), out->rotation());
}

void Bike::CantDrive() {
  isDriving = false;
  object()->setLayer(kFreeLayer);
}

// Both buttons are hidden before the call goes out, so the engine cannot be started twice and the
// rider cannot get out once it runs. The routine is started here and not in StartEngineRPC, which
// keeps the gas button on this client's screen alone.
void Bike::StartEngine() {
  ShowObject(driveButton, false);
  if (Button* getOut = GetOutButton.get()) getOut->object()->SetActive(false);
  if (net::NetView* view = PV.get()) view->RPC(kStartEngineRpc, net::RpcTarget::All);
  StartRoutine(EscapeButton());
}

void Bike::StartEngineRPC() {
  // Sound and trigger are independent: a missing source or an empty clip name still lets the
  // animation play.
  if (AudioSource* s = source.get(); s && !startEngine.empty()) s->PlayOneShot(startEngine);
  if (Animator* a = animator.get()) a->SetTrigger("start");
}

void Bike::StartGas() {
  if (Button* getOut = GetOutButton.get()) getOut->object()->SetActive(false);
  // Hiding the button also stops Update from turning another key press into a second escape.
  ShowObject(gasButton, false);
  if (net::NetView* view = PV.get()) view->RPC(kStartGasRpc, net::RpcTarget::All);
}

void Bike::StartGasRPC() {
  if (AudioSource* s = source.get(); s && !engineLoop.empty()) s->PlayOneShot(engineLoop);
  // EscapeRide starts the ride on this same trigger, so renaming it here would leave the bike
  // standing.
  if (Animator* a = animator.get()) a->SetTrigger("escape");
}

Routine Bike::EscapeButton() {
  // StartEngine does not wait for this; the routine resumes by itself after the pause.
  co_await Seconds(2);
  ShowObject(gasButton, true);
}

void Bike::FinishGame() {
  PlayerManager* manager = PlayerManager::instance;
  if (!manager) {
    log().Warning(describe() + ": no match director; the escape wins nothing");
    return;
  }
  manager->FinishGame(1);
}

}  // namespace hollow
