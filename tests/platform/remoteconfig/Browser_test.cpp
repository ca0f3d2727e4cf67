/*
 * Checks which strings count as web links and what happens when one is opened. Each opening test
 * installs its own launcher in a World, so no real browser starts and the outcome can be read from
 * the launcher's record and the World's log.
 */
#include "platform/remoteconfig/Browser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/World.h"

namespace hollow::remoteconfig {
namespace {

TEST(BrowserTest, OnlyWebLinksAreLinks) {
  for (const char* ok : {"https://hollow.example/discord", "http://hollow.example",
                         "HTTPS://hollow.example/a?b=c#d", "http://127.0.0.1:8080/x"}) {
    EXPECT_TRUE(Browser::IsWebLink(ok)) << ok;
  }
  // An http or https prefix is not enough: a host must follow, and a space, newline or semicolon
  // anywhere in these examples spoils the link.
  for (const char* bad :
       {"", "file:///etc/passwd", "javascript:alert(1)", "JavaScript:alert(1)", "hollow.example",
        "https://", "http:///path", "ftp://hollow.example", "https://a b", "https://a\nb",
        "https://a;rm -rf ~", "mailto:a@hollow.example", "-https://hollow.example"}) {
    EXPECT_FALSE(Browser::IsWebLink(bad)) << bad;
  }
}

TEST(BrowserTest, AWebLinkReachesTheBrowserAsOneArgumentAndOthersAreLoggedAndRefused) {
  World world;
  std::vector<std::string> opened;
  Browser::SetLauncher(world, [&](const std::string& url, std::string&) {
    opened.push_back(url);
    return true;
  });
  EXPECT_TRUE(Browser::Open(world, "https://hollow.example/discord"));
  EXPECT_FALSE(Browser::Open(world, "file:///etc/passwd"));
  EXPECT_FALSE(Browser::Open(world, "javascript:alert(1)"));
  // Comparing the whole list shows both that the address arrives unchanged and that the refused
  // ones never reach the launcher.
  EXPECT_EQ(opened, std::vector<std::string>{"https://hollow.example/discord"});
  EXPECT_EQ(world.log().Count("is not an http(s) address"), 2u);
}

TEST(BrowserTest, ABrowserThatCannotStartIsLogged) {
  World world;
  // The launcher reports failure by returning false and filling in the reason, which must turn up
  // in the log line.
  Browser::SetLauncher(world, [](const std::string&, std::string& error) {
    error = "no browser here";
    return false;
  });
  EXPECT_FALSE(Browser::Open(world, "https://hollow.example"));
  EXPECT_TRUE(world.log().Contains("not opened: no browser here"));
}

}  // namespace
}  // namespace hollow::remoteconfig
