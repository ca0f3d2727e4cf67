/*
 * Records each drop of the test item with the number of chat cards then active, 0 without a
 * ChatManager.
 */
#include "RoomFixture.h"

namespace hollow::test {

HOLLOW_TYPE(TestItem) {}

void TestItem::SetDrop() {
  ItemTrace& t = Trace();
  t.calls.push_back("SetDrop");
  t.chatCardsAtDrop = 0;
  if (ChatManager* chat = world()->FindObjectOfType<ChatManager>())
    for (const ObjectRef& card : chat->pool)
      if (card && card->activeSelf()) ++t.chatCardsAtDrop;
}

}  // namespace hollow::test
