/*
 * Runs the start-up check as a chain of callbacks. Awake starts a fetch when there is a network;
 * FetchComplete looks at the outcome and activates the values; CheckVersion reads the document,
 * stores it in `allConfigData` and decides between the popup and `onSuccesEvent`. Each step starts
 * the next, so a step that returns early ends the check with `Success` unchanged. The link buttons
 * read the same `allConfigData`.
 */
#include "economy/remoteConfigScript.h"

#include "platform/remoteconfig/Browser.h"
#include "session/vocabulary.h"

namespace hollow {

using remoteconfig::RemoteConfig;

HOLLOW_TYPE(remoteConfigScript) {
  t.Field("Network", &remoteConfigScript::Network)
      .Field("Popup", &remoteConfigScript::Popup)
      .Field("tex", &remoteConfigScript::tex)
      .Field("allConfigData", &remoteConfigScript::allConfigData)
      .Field("Success", &remoteConfigScript::Success)
      .Field("onSuccesEvent", &remoteConfigScript::onSuccesEvent);
  t.Operation("CheckConfig", &remoteConfigScript::CheckConfig)
      .Operation("CheckRemoteConfigValues", &remoteConfigScript::CheckRemoteConfigValues)
      .Operation("OPENURL", &remoteConfigScript::OPENURL)
      .Operation("OPENDC", &remoteConfigScript::OPENDC)
      .Operation("OPENINT", &remoteConfigScript::OPENINT)
      .Operation("OPENTWIT", &remoteConfigScript::OPENTWIT)
      .Operation("OPENYT", &remoteConfigScript::OPENYT);
}

std::string remoteConfigScript::BuildVersion() {
  return std::string(session::kGameVersion);
}

void remoteConfigScript::Awake() {
  if (RemoteConfig::Of(*world()).internetReachability() !=
      remoteconfig::InternetReachability::NotReachable) {
    CheckConfig();
    return;
  }
  Show(Network, "Network");
}

// A panel that is not set leaves a warning with its field name, so the log still tells how the
// check ended.
void remoteConfigScript::Show(ObjectRef& panel, const char* field) {
  if (Object* o = panel.get()) {
    o->SetActive(true);
  } else {
    world()->log().Warning("remoteConfigScript on " + object()->name() + ": no " + field +
                           " panel to show");
  }
}

void remoteConfigScript::CheckConfig() {
  // No document has been read at this point on the way from Awake, so the log shows the values set
  // in the editor.
  world()->log().Info("json:" + allConfigData.ToJson());
  world()->log().Info(BuildVersion());
  CheckRemoteConfigValues();
}

void remoteConfigScript::CheckRemoteConfigValues() {
  world()->log().Info("Fetching data...");
  // The answer may come after this component is destroyed. The callback therefore holds a Ref and
  // does nothing once that is empty, where a plain `this` would dangle.
  Ref<remoteConfigScript> self(this);
  RemoteConfig::Of(*world()).Fetch(0, [self](const remoteconfig::FetchTask& task) {
    if (remoteConfigScript* me = self.get()) me->FetchComplete(task);
  });
}

void remoteConfigScript::FetchComplete(const remoteconfig::FetchTask& task) {
  if (!task.IsCompleted) {
    world()->log().Error("Retrieval hasn't finished.");
    return;
  }
  RemoteConfig& service = RemoteConfig::Of(*world());
  // A completed task can still have failed, so the service's own status decides whether to go on.
  if (service.info().lastFetchStatus != remoteconfig::LastFetchStatus::Success) {
    // The service could not be reached (its line is in the log): the player sees
    // the no-connection panel rather than a menu that silently never unlocks.
    Show(Network, "Network");
    return;
  }
  Ref<remoteConfigScript> self(this);
  // The version check waits for the activation callback, because it reads the document from the
  // service's values.
  service.Activate([self] {
    if (remoteConfigScript* me = self.get()) me->CheckVersion();
  });
}

void remoteConfigScript::CheckVersion() {
  RemoteConfig& service = RemoteConfig::Of(*world());
  world()->log().Info("Remote data loaded and ready for use. Last fetch time " +
                      service.info().fetchTime + ".");
  std::string error;
  std::optional<ConfigData> data = ConfigData::FromJson(service.GetString(kDocumentKey), error);
  if (!data) {
    world()->log().Error(std::string("remote configuration ") + kDocumentKey + ": " + error +
                         "; the start-up check stops");
    return;
  }
  // The record is replaced before the versions are compared, so OPENURL has the new link when the
  // popup appears.
  allConfigData = std::move(*data);
  // Both conditions are needed for the popup: a differing version with `Popup` false passes the
  // check. A document without "gameVersion" gives an empty string, which differs from any build
  // version that is not empty.
  if (allConfigData.gameVersion != BuildVersion() && allConfigData.Popup) {
    Show(Popup, "Popup");
    return;
  }
  Success = true;
  onSuccesEvent.Invoke();
  world()->log().Info("DEVAM GÜNCELLEME YOK");
}

const remoteconfig::ConfigInfo& remoteConfigScript::GetRemoteConfigInfo() {
  return RemoteConfig::Of(*world()).info();
}

// The link is read at the press, so before a document has arrived the buttons use the editor's
// values.
void remoteConfigScript::OPENURL() {
  remoteconfig::Browser::Open(*world(), allConfigData.URL);
}
void remoteConfigScript::OPENDC() {
  remoteconfig::Browser::Open(*world(), allConfigData.Discord);
}
void remoteConfigScript::OPENINT() {
  remoteconfig::Browser::Open(*world(), allConfigData.Instagram);
}
void remoteConfigScript::OPENTWIT() {
  remoteconfig::Browser::Open(*world(), allConfigData.Twitter);
}
void remoteConfigScript::OPENYT() {
  remoteconfig::Browser::Open(*world(), allConfigData.Youtube);
}

}  // namespace hollow
