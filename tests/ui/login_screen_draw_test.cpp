// The login screen drawn in the headless Dear ImGui harness against the loopback service.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <filesystem>
#include <memory>
#include <optional>

// The edit state's layout, declared as Dear ImGui declares it for itself.
namespace ImStb {
#include <imstb_textedit.h>
}

#include "dat/dat_cache.hpp"
#include "dat/dat_set.hpp"
#include "net/server_api.hpp"
#include "tests/net/service_test_helpers.hpp"
#include "tests/support/imgui_harness.hpp"
#include "tests/support/sample_archives.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/test_service.hpp"
#include "ui/hub/login_screen.hpp"
#include "ui/kit/ui_context.hpp"
#include "ui/legacy/ui_startup.hpp"

namespace ve {
namespace {

class LoginScreenDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    service.addAccount("ann", "password1");
    const ServerConfig config = test::configFor(service);
    api = std::make_unique<ServerApi>(config, folder / "save", test::trustingTransport(config, service));
  }

  bool drawFrame() {
    bool done = false;
    harness.frame([&] { done = screen.draw(ui, *api); });
    return done;
  }
  // Frames with the replies delivered between them, until the screen leaves `state`.
  void framesWhile(int32_t state) {
    ASSERT_TRUE(test::pumpUntil(*api, [&] {
      drawFrame();
      return screen.state != state;
    }));
  }
  // The panel fits what it held the frame before: a frame first, so a change of content (the
  // settings opened, the create form) has its room.
  void click(std::string_view label) {
    drawFrame();
    const auto at = test::textCentre(harness.lists(), label);
    ASSERT_TRUE(at) << label;
    harness.click(*at, [&] { screen.draw(ui, *api); });
  }
  std::string text() const { return test::drawnText(harness.lists()); }
  // The legacy fonts of the sample archives, loaded as the game loads them.
  bool useLegacyFonts() {
    std::string error;
    const std::filesystem::path samples = test::sampleArchives(VE_SAMPLE_EXE, &error);
    if (samples.empty()) {
      ADD_FAILURE() << error;
      return false;
    }
    fontArchives = std::make_unique<DatSet>(samples);
    fontCache = std::make_unique<DatCache>(fontArchives.get());
    return loadUiFonts(ui, *fontCache);
  }
  // Clicks the field under a label and types into it, without submitting.
  void typeInto(std::string_view label, const char* typed) {
    drawFrame();
    drawFrame();  // the panel's room for what changed the frame before
    const auto field = test::textCentre(harness.lists(), label);
    ASSERT_TRUE(field) << label;
    harness.click(ImVec2(field->x, field->y + 24.0f), [&] { screen.draw(ui, *api); });
    harness.typeText(typed);
    drawFrame();
  }
  // Whether any of Dear ImGui's own copies of edited text holds `secret`: the edit buffer, the
  // text to revert to, the callback backup, the undo store and the deactivated field's copy.
  bool imguiHolds(std::string_view secret) const {
    const ImGuiContext& g = *harness.context();
    const auto holds = [&](const char* data, size_t size) {
      return data && std::string_view(data, size).find(secret) != std::string_view::npos;
    };
    const auto vectorHolds = [&](const ImVector<char>& v) {
      return holds(v.Data, static_cast<size_t>(v.Capacity));
    };
    const ImGuiInputTextState& state = g.InputTextState;
    return vectorHolds(state.TextA) || vectorHolds(state.TextToRevertTo) ||
           vectorHolds(state.CallbackTextBackup) || vectorHolds(g.InputTextDeactivatedState.TextA) ||
           holds(reinterpret_cast<const char*>(state.Stb), sizeof(*state.Stb));
  }

  test::TempFolder folder;
  test::TestService service;
  std::unique_ptr<ServerApi> api;
  test::ImGuiHarness harness;
  UiContext ui;
  LoginScreen screen;
  std::unique_ptr<DatSet> fontArchives;
  std::unique_ptr<DatCache> fontCache;
};

TEST_F(LoginScreenDrawTest, FormEnterLogsInAndDrawReturnsTrue) {
  EXPECT_FALSE(drawFrame());
  EXPECT_EQ(screen.state, kLoginContacting);
  drawFrame();  // a new panel is measured in a hidden first frame
  EXPECT_NE(text().find("Contactingtheserver..."), std::string::npos);
  framesWhile(kLoginContacting);
  drawFrame();
  const std::string drawn = text();
  EXPECT_NE(drawn.find("Velmora'sStalwarts"), std::string::npos);
  EXPECT_NE(drawn.find("LogIn"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("Youwillneedyourpasswordnexttime."), std::string::npos);
  std::snprintf(screen.accountName, sizeof(screen.accountName), "ann");
  std::snprintf(screen.password, sizeof(screen.password), "password1");
  screen.notice = "You have logged out.";
  // Enter in the password field submits the log-in form.
  drawFrame();
  click("Password");  // the label; focus the field below it with a click
  const auto field = test::textCentre(harness.lists(), "Password");
  ASSERT_TRUE(field);
  harness.click(ImVec2(field->x, field->y + 24.0f), [&] { screen.draw(ui, *api); });
  harness.key(ImGuiKey_Enter, true);
  drawFrame();
  harness.key(ImGuiKey_Enter, false);
  EXPECT_EQ(screen.state, kLoginSubmitting);
  bool done = false;
  ASSERT_TRUE(test::pumpUntil(*api, [&] {
    harness.frame([&] { done = screen.draw(ui, *api); });
    return done;
  }));
  EXPECT_TRUE(screen.notice.empty());
}

TEST_F(LoginScreenDrawTest, EnterNeverSubmitsTheCreateForm) {
  framesWhile(kLoginNotStarted);
  framesWhile(kLoginContacting);
  drawFrame();
  click("New account");
  EXPECT_TRUE(screen.createMode);
  drawFrame();
  EXPECT_NE(text().find("CreateanAccount"), std::string::npos);
  std::snprintf(screen.accountName, sizeof(screen.accountName), "bea");
  std::snprintf(screen.password, sizeof(screen.password), "password2");
  std::snprintf(screen.repeatPassword, sizeof(screen.repeatPassword), "password2");
  drawFrame();
  const auto field = test::textCentre(harness.lists(), "Repeat password");
  ASSERT_TRUE(field);
  harness.click(ImVec2(field->x, field->y + 24.0f), [&] { screen.draw(ui, *api); });
  harness.key(ImGuiKey_Enter, true);
  drawFrame();
  harness.key(ImGuiKey_Enter, false);
  drawFrame();
  EXPECT_EQ(screen.state, kLoginForm);
  click("Create account");
  EXPECT_EQ(screen.state, kLoginSubmitting);
  framesWhile(kLoginSubmitting);
  EXPECT_EQ(screen.state, kLoginLoggedIn);
}

TEST_F(LoginScreenDrawTest, AResetWipesDearImGuisCopiesOfAnUnsubmittedPassword) {
  framesWhile(kLoginNotStarted);
  framesWhile(kLoginContacting);
  typeInto("Password", "hunter22");
  // Typing over the whole text keeps the old one in the undo store.
  harness.key(ImGuiMod_Ctrl, true);
  harness.key(ImGuiKey_A, true);
  drawFrame();
  drawFrame();
  harness.key(ImGuiKey_A, false);
  harness.key(ImGuiMod_Ctrl, false);
  drawFrame();
  drawFrame();
  harness.typeText("hunter2");
  drawFrame();
  EXPECT_STREQ(screen.password, "hunter2");
  ASSERT_TRUE(imguiHolds("hunter22")) << "the undo store";
  // Clicking elsewhere leaves the text in the deactivated field's copy as well.
  harness.click(ImVec2(4.0f, 4.0f), [&] { screen.draw(ui, *api); });
  ASSERT_TRUE(imguiHolds("hunter2"));
  screen.reset("You have logged out.");
  EXPECT_FALSE(imguiHolds("hunter2"));
  EXPECT_STREQ(screen.password, "");
  // Typed and still being edited when the session ends.
  framesWhile(kLoginNotStarted);
  framesWhile(kLoginContacting);
  typeInto("Password", "hunter23");
  ASSERT_TRUE(imguiHolds("hunter23"));
  screen.reset("You have logged out.");
  EXPECT_FALSE(imguiHolds("hunter23"));
  drawFrame();
  EXPECT_STREQ(screen.password, "") << "the field did not write its old text back";
}

TEST_F(LoginScreenDrawTest, TheModeToggleWipesDearImGuisCopiesOfTheRepeatedPassword) {
  framesWhile(kLoginNotStarted);
  framesWhile(kLoginContacting);
  drawFrame();
  click("New account");
  typeInto("Repeat password", "hunter33");
  EXPECT_STREQ(screen.repeatPassword, "hunter33");
  click("Back to log in");
  EXPECT_FALSE(screen.createMode);
  EXPECT_FALSE(imguiHolds("hunter33"));
}

TEST_F(LoginScreenDrawTest, UnavailablePageAndTheSettingsPanel) {
  service.forceReply("GET", "/v1/health", 503, R"({"error":"down"})", 2);
  drawFrame();
  framesWhile(kLoginContacting);
  drawFrame();
  std::string drawn = text();
  EXPECT_NE(drawn.find("Serverunavailable"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("down"), std::string::npos);
  std::optional<ServerConfig> applied;
  screen.onApplyServer = [&](const ServerConfig& c) { applied = c; };
  click("Server settings");
  EXPECT_TRUE(screen.settingsOpen);
  EXPECT_STREQ(screen.hostName, "127.0.0.1") << "the server the URL in use names";
  drawFrame();
  drawFrame();  // the panel grows to the open settings a frame after they show
  drawn = text();
  EXPECT_NE(drawn.find("Inuse:" + api->config().url + ".Anewhostorportchangesit;aLANaddressreplacesit."),
            std::string::npos)
      << drawn;
  screen.webPort = 0;
  drawFrame();
  click("Apply");
  ASSERT_TRUE(applied);
  EXPECT_EQ(applied->url, "https://127.0.0.1:1") << "the URL in use takes the clamped port";
  drawFrame();  // the panel closed: the page is smaller again
  click("Retry");
  EXPECT_EQ(screen.state, kLoginContacting);
}

// The "Server settings" button keeps its label clear of its frame, in the legacy fonts at a
// 720- and a 900-line window's scale.
TEST_F(LoginScreenDrawTest, TheSettingsButtonsLabelKeepsClearOfItsFrame) {
  ASSERT_TRUE(useLegacyFonts());
  for (const float scale : {0.8f, 1.0f}) {
    SCOPED_TRACE(scale);
    ui.scale = scale;
    ImGui::GetStyle().FontScaleMain = scale;  // as the shell sets it with the UI scale
    drawFrame();
    drawFrame();
    const std::optional<ImVec4> label = test::inkBox(test::textQuads(harness.lists(), "Server settings"));
    ASSERT_TRUE(label);
    // The button's face: the vertices in the button colour.
    const std::optional<ImVec4> frame = test::colourBox(harness.lists(), ImGui::GetColorU32(ImGuiCol_Button));
    ASSERT_TRUE(frame) << "the button has a face";
    EXPECT_GE(label->y - frame->y, 3.0f) << "above";
    EXPECT_GE(frame->w - label->w, 3.0f) << "below";
    EXPECT_GE(label->x - frame->x, 4.0f) << "left";
    EXPECT_GE(frame->z - label->z, 4.0f) << "right";
  }
}

// The panel fits what it holds: with the settings open it ended 115-160 px below Apply, and a
// two-line error pushed the "Server settings" button past its bottom edge. At a 720-, 768- and
// 900-line window's scale, in the legacy fonts.
TEST_F(LoginScreenDrawTest, ThePanelFitsItsContentWithTheSettingsOpenAndALongError) {
  ASSERT_TRUE(useLegacyFonts());
  drawFrame();
  framesWhile(kLoginContacting);
  ASSERT_EQ(screen.state, kLoginForm);
  const std::string longError =
      "POST /v1/login: the service answered 302 pointing to "
      "https://127.0.0.1:1/a/rather/long/path/for/the/login, "
      "which the game does not follow";
  for (const float height : {720.0f, 768.0f, 900.0f}) {
    for (const bool open : {false, true}) {
      for (const bool create : {false, true}) {
        for (const bool failed : {false, true}) {
          SCOPED_TRACE(testing::Message() << height << (open ? " open" : "") << (create ? " create" : "")
                                          << (failed ? " error" : ""));
          ImGui::GetIO().DisplaySize = ImVec2(height * 16.0f / 9.0f, height);
          ui.scale = height / kDesignHeight;
          ImGui::GetStyle().FontScaleMain = ui.scale;
          screen.settingsOpen = open;
          screen.createMode = create;
          screen.error = failed ? longError : std::string();
          for (int frame = 0; frame < 3; ++frame) drawFrame();
          const ImGuiWindow* panel = ImGui::FindWindowByName("##login");
          ASSERT_NE(panel, nullptr);
          // What the panel holds, from its first line to its last, against its inside.
          const float inside = panel->Size.y - 2.0f * 12.0f * ui.scale;
          EXPECT_LE(panel->ContentSize.y, inside + 0.5f) << "cut at the bottom";
          EXPECT_LE(inside - panel->ContentSize.y, 8.0f) << "empty panel under the last line";
          const char* last = open ? "Apply" : "Server settings";
          const std::optional<ImVec4> label = test::inkBox(test::textQuads(harness.lists(), last));
          ASSERT_TRUE(label) << last;
          EXPECT_LT(label->w, panel->Pos.y + panel->Size.y - 4.0f * ui.scale) << last << " inside the panel";
          if (failed) {
            EXPECT_NE(text().find("whichthegamedoesnotfollow"), std::string::npos) << text();
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace ve
