/*
 * Sends one-key property updates for the local player or the room and reads typed values back from
 * the room's table. The writers don't touch the local table themselves, so a read straight after a
 * write can still give the old value.
 */
#include "session/vocabulary.h"

#include "platform/net/NetClient.h"

namespace hollow::session {

bool SetLocalPlayerProperty(net::NetClient& client, std::string_view key, Value value) {
  if (!client.inRoom()) return false;
  PropertyTable table;
  table[std::string(key)] = std::move(value);
  return client.SetLocalPlayerProperties(std::move(table));
}

bool SetRoomProperty(net::NetClient& client, std::string_view key, Value value) {
  if (!client.inRoom()) return false;
  PropertyTable table;
  table[std::string(key)] = std::move(value);
  return client.SetRoomProperties(std::move(table));
}

template <class T>
std::optional<T> ReadRoomProperty(const net::NetClient& client, std::string_view key) {
  const net::RoomInfo* room = client.room();
  if (!room) return std::nullopt;
  return ReadProperty<T>(room->properties, key);
}

// The template's body lives here, so other files link only against these three types; reading a
// float needs another line.
template std::optional<bool> ReadRoomProperty<bool>(const net::NetClient&, std::string_view);
template std::optional<int32_t> ReadRoomProperty<int32_t>(const net::NetClient&, std::string_view);
template std::optional<std::string> ReadRoomProperty<std::string>(const net::NetClient&,
                                                                  std::string_view);

}  // namespace hollow::session
