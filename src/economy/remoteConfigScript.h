#pragma once
// The start-up check of the scene that holds it: fetches "Game_Start_Data" from the
// remote configuration service, and either raises `onSuccesEvent` (the build is the
// released one, or the document does not ask for the popup) or shows the update
// popup. A device without a network, or a fetch that could not reach the service,
// shows the no-connection panel; an unreadable document stops the check with one
// logged line. The social buttons open the document's links (web links only).

#include <string>

#include "economy/ConfigData.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/SceneEvent.h"
#include "platform/remoteconfig/RemoteConfig.h"
#include "platform/ui/Text.h"

namespace hollow {

class remoteConfigScript : public Behaviour {
  HOLLOW_COMPONENT(remoteConfigScript, Behaviour)

 public:
  /// The key of the document in the remote configuration.
  static constexpr const char* kDocumentKey = "Game_Start_Data";

  ObjectRef Network;         ///< the no-connection panel
  ObjectRef Popup;           ///< the update popup
  Ref<Text> tex;             ///< no operation uses it
  ConfigData allConfigData;  ///< editor values until a document replaces them
  bool Success = false;      ///< the check has passed
  SceneEvent onSuccesEvent;  ///< raised when the check passes

  /// Logs the record in use and the build's version, then fetches.
  void CheckConfig();
  /// Asks the service for fresh values; FetchComplete follows on the game thread.
  void CheckRemoteConfigValues();
  /// Activates what was fetched and runs the version check.
  void FetchComplete(const remoteconfig::FetchTask& task);
  /// What the service knows of its last fetch.
  const remoteconfig::ConfigInfo& GetRemoteConfigInfo();

  /// The link buttons: URL, Discord, Instagram, Twitter, Youtube of `allConfigData`.
  void OPENURL();
  void OPENDC();
  void OPENINT();
  void OPENTWIT();
  void OPENYT();

  /// The version the build reports.
  static std::string BuildVersion();

 protected:
  void Awake() override;

 private:
  void Show(ObjectRef& panel, const char* field);
  void CheckVersion();
};

}  // namespace hollow
