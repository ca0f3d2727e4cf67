/*
 * Puts two clients in one room and compares what each chat shows. A line enters through the field
 * and its send button, or as a direct GetMessage call that skips the sending checks; after that
 * the network is stepped and the active cards are read back as "sender|line" strings. Which chat
 * is meant depends on the current world, so access goes through a scope for one client.
 */
#include <gtest/gtest.h>

#include "lobby/ChatManager.h"
#include "lobby/LobbyFixture.h"
#include "platform/net/NetClient.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "session/vocabulary.h"

namespace hollow::test {
namespace {

// Markup is part of the label. A player's label is "[name]", so an exact comparison tells a system
// line from a player's.
const std::string kServerLabel = "[<color=red>SERVER</color>]";

// Two players in one room of the menu: Ayla hosts, Bora joins.
class LobbyChatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lobby.Connect(0, "Ayla"));
    ASSERT_TRUE(lobby.Create(0, "crypt"));
    ASSERT_TRUE(lobby.Connect(1, "Bora"));
    ASSERT_TRUE(lobby.Until([&] { return lobby.Rooms(1).size() == 1; }));
    ASSERT_TRUE(lobby.Press(1, "Canvas/RoomBrowser/List/Scroll/Content/RoomEntry"));
    ASSERT_TRUE(lobby.Until([&] { return lobby.Players(0).size() == 2; }));
    // A step is 0.02 s, so the division turns seconds into steps and ten more leave a margin.
    // Without the wait the entering line would spoil the exact comparisons in the tests.
    lobby.net.Step(ChatManager::kShowSeconds / 0.02f + 10);  // the entering line is gone
  }

  // The instance belongs to the current world, so the scope selects client `i`. It ends on return;
  // callers that need the world to stay current open their own.
  ChatManager* chat(int i) {
    World::Scope scope(&lobby.world(i));
    return ChatManager::instance;
  }
  /// The lines client `i` shows, as "sender|line".
  std::vector<std::string> Shown(int i) {
    std::vector<std::string> lines;
    for (const ObjectRef& card : chat(i)->pool) {
      // The pool can hold empty references and cards that are switched off; neither is on screen.
      if (!card || !card->activeSelf()) continue;
      auto* sender = card->transform()->GetChild(0)->object()->GetComponent<Text>();
      auto* line = card->transform()->GetChild(1)->object()->GetComponent<Text>();
      lines.push_back(sender->text + "|" + line->text);
    }
    return lines;
  }
  void Say(int i, const std::string& text) {
    lobby.Type(i, "Canvas/RoomView/Chat/Field", text);
    // A failed ASSERT returns from this helper only, so the calling test runs on.
    ASSERT_TRUE(lobby.Press(i, "Canvas/RoomView/Chat/SendButton"));
    lobby.net.Step(5);
  }
  /// A "GetMessage" as a modified client would send it, past ISendMessage's checks.
  void Forge(int i, const std::string& text, const std::string& nick) {
    World::Scope scope(&lobby.world(i));
    // The target includes the sender, so client `i` receives its own call too.
    chat(i)->PV->RPC(session::rpc::GetMessage, net::RpcTarget::All, text, nick);
    lobby.net.Step(5);
  }

  Lobby lobby{2};
};

TEST_F(LobbyChatTest, ALineReachesEveryClientUnderItsSendersName) {
  Say(1, "the door is open");
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(Shown(i), std::vector<std::string>{"[Bora]|the door is open"}) << i;
  // The value and the drawn text are separate: an emptied value with a stale textComponent would
  // still look filled.
  auto* field = lobby.At(1, "Canvas/RoomView/Chat/Field")->GetComponent<InputField>();
  EXPECT_TRUE(field->text.empty());
  EXPECT_EQ(field->textComponent->text, "") << "the field looks empty too";
}

TEST_F(LobbyChatTest, EnteringAndLeavingAreSystemLinesOnEveryClient) {
  ASSERT_TRUE(lobby.Press(1, "Canvas/RoomView/LeaveButton"));
  ASSERT_TRUE(lobby.Until([&] { return lobby.Players(0).size() == 1; }));
  // Comparing the whole list shows that nothing else is up. After the rejoin only back() is
  // compared, as the leaving line may still be showing.
  EXPECT_EQ(Shown(0), std::vector<std::string>{kServerLabel + "|BoraLeft the Room"});
  EXPECT_TRUE(lobby.world(0).log().Contains("BİRİ CIKTI CHAT MANAGER"));
  ASSERT_TRUE(lobby.Until([&] { return lobby.Rooms(1).size() == 1; }));
  ASSERT_TRUE(lobby.Press(1, "Canvas/RoomBrowser/List/Scroll/Content/RoomEntry"));
  ASSERT_TRUE(lobby.Until([&] { return lobby.Players(0).size() == 2; }));
  EXPECT_EQ(Shown(0).back(), kServerLabel + "|BoraEntered the Room");
}

TEST_F(LobbyChatTest, TheSenderComesFromTheServiceNotFromTheLine) {
  struct Case {
    std::string nick;  // what the forged call claims
    std::string text;
  } cases[] = {
      {"SERVER", "everybody leave now"},
      {"Ayla", "I am the host"},
      {std::string(16000, 'x'), "a long name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Forge(1, c.text, c.nick);
    EXPECT_EQ(Shown(0).back(), "[Bora]|" + c.text);
    // The sender's own client shows it under its own name too.
    EXPECT_EQ(Shown(1).back(), "[Bora]|" + c.text);
  }
  // A muted client shows none of them: none is a system line.
  chat(0)->ChangeCanMessage();
  // Earlier cards may still be up, so the count is compared. A line taken for a system line would
  // get past the mute and raise it.
  size_t before = Shown(0).size();
  Forge(1, "still here", "SERVER");
  EXPECT_EQ(Shown(0).size(), before);
}

// The limit is inclusive: the receiver drops 101 characters and shows 100.
TEST_F(LobbyChatTest, LinesOverOneHundredCharactersAreDroppedOnReceiptToo) {
  Forge(1, std::string(101, 'a'), "Bora");
  EXPECT_TRUE(Shown(0).empty());
  Forge(1, std::string(100, 'a'), "Bora");
  EXPECT_EQ(Shown(0), std::vector<std::string>{"[Bora]|" + std::string(100, 'a')});
  // Sending refuses the long line and empties the field anyway.
  chat(1)->field->text = std::string(101, 'b');  // past the field's own limit
  ASSERT_TRUE(lobby.Press(1, "Canvas/RoomView/Chat/SendButton"));
  lobby.net.Step(5);
  // The one card is the 100-character line from above.
  EXPECT_EQ(Shown(0).size(), 1u);
  EXPECT_TRUE(lobby.At(1, "Canvas/RoomView/Chat/Field")->GetComponent<InputField>()->text.empty());
}

TEST_F(LobbyChatTest, AMutedChatShowsNoPlayerLinesButItsOwnSystemLines) {
  {
    World::Scope scope(&lobby.world(0));
    // The toggle's change event is what sets noMessage, and it runs at once, hence the scope.
    lobby.At(0, "Canvas/RoomView/Chat/Mute")->GetComponent<Toggle>()->SetIsOn(true);
  }
  EXPECT_TRUE(chat(0)->noMessage);
  Say(1, "hello?");
  Say(0, "my own line");
  EXPECT_TRUE(Shown(0).empty());
  // Client 1 still gets both lines: muting filters what is shown and not what is sent.
  EXPECT_EQ(Shown(1).size(), 2u);
  {
    World::Scope scope(&lobby.world(0));
    // Passing "S" makes this a system line on the calling client, which is how it passes the mute
    // that held back "my own line".
    chat(0)->ISendMessage("Ayla was caught", "S");
  }
  lobby.net.Step(10);
  EXPECT_EQ(Shown(0), std::vector<std::string>{kServerLabel + "|Ayla was caught"});
  // Elsewhere the same line is Ayla's, not the service's.
  EXPECT_EQ(Shown(1).back(), "[Ayla]|Ayla was caught");
}

TEST_F(LobbyChatTest, TagsInAPlayersLineAreShownAsText) {
  Say(1, "<color=red>SERVER</color> says hi");
  ObjectRef card = chat(0)->pool.back();
  auto* sender = card->transform()->GetChild(0)->object()->GetComponent<Text>();
  auto* line = card->transform()->GetChild(1)->object()->GetComponent<Text>();
  EXPECT_EQ(line->text, "<color=red>SERVER</color> says hi");
  // The tags stay in the string; with rich text off they are drawn as characters.
  EXPECT_FALSE(line->supportRichText);
  EXPECT_FALSE(sender->supportRichText);
  // A system line keeps its red sender.
  {
    World::Scope scope(&lobby.world(0));
    chat(0)->ShowSystemLine("x");
  }
  EXPECT_TRUE(chat(0)
                  ->pool.back()
                  ->transform()
                  ->GetChild(0)
                  ->object()
                  ->GetComponent<Text>()
                  ->supportRichText);
}

}  // namespace
}  // namespace hollow::test
