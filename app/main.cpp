// The program's entry: start-up builds every long-lived object in a fixed order, the frame loop
// runs until something ends it, and everything is torn down again in the reverse order.
#define SDL_MAIN_HANDLED
#include <SDL3/SDL.h>
#include <SDL3/SDL_main.h>

#include <imgui.h>
#include <imgui_impl_sdl3.h>

#include "app/bench_sampler.hpp"
#include "app/fixed_step.hpp"
#include "app/frame_loop.hpp"
#include "app/program.hpp"
#include "app/screenshot_taker.hpp"
#include "app/stop_signals.hpp"
#include "platform/clock.hpp"
#include "platform/gfx.hpp"
#include "render/render_timings.hpp"
#include "ui/legacy/ui_startup.hpp"

namespace ve {
namespace {

// A minimised window still steps the run and answers the service, about 20 times a second.
constexpr int32_t kMinimisedWaitMs = 50;

// Frames until the player, a signal, the benchmark or the screenshot ends them; the exit code.
int runFrameLoop(Program& p, BenchSampler& bench, ScreenshotTaker& shot) {
  const LaunchOptions& options = p.options;
  Shell& shell = p.shell;
  LoopState& loop = shell.context.loop;
  ImGuiIO& io = ImGui::GetIO();
  RenderTimings renderTimings;
  loop.loopStart = loop.lastFrameTime = nowNanoseconds();
  while (loop.running) {
    const bool wantRelative = wantRelativeMouse({.mouseLook = loop.mouseLook,
                                                 .allowOrbit = p.gameConfig.camera.allowOrbit,
                                                 .inRun = shell.inRun(),
                                                 .hasRun = shell.session.run() != nullptr,
                                                 .inputFocus = (SDL_GetWindowFlags(p.window) & SDL_WINDOW_INPUT_FOCUS) != 0,
                                                 .altHeld = (SDL_GetModState() & SDL_KMOD_ALT) != 0,
                                                 .debugOpen = loop.debugOpen,
                                                 .opponentBoardOpen = shell.pit.boardOpen(),
                                                 .hiddenWindow = options.hidden,
                                                 .screenshotMode = shot.wanted(),
                                                 .inStands = shell.inStands(),
                                                 .runState = shell.session.run() ? shell.session.run()->state : -1});
    if (wantRelative != loop.relativeMouse) {
      SDL_SetWindowRelativeMouseMode(p.window, wantRelative);
      loop.relativeMouse = wantRelative;
      if (wantRelative || p.startupNoMouse) io.ConfigFlags |= ImGuiConfigFlags_NoMouse;
      else io.ConfigFlags &= ~ImGuiConfigFlags_NoMouse;
    }

    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      ImGui_ImplSDL3_ProcessEvent(&event);
      shell.handleEvent(event, io.WantCaptureKeyboard, io.WantCaptureMouse);
    }
    // A stop ends the loop before this frame's work, the frame may be the slow part; a run that
    // this frame's keys ended is finished first, as Quit does.
    if (const int signal = takeStopSignal()) {
      shell.endLoop(stopSignalReason(signal));
      break;
    }

    const uint64_t now = nowNanoseconds();
    const double elapsed = static_cast<double>(now - loop.lastFrameTime) * 1e-9;
    loop.frameMs.record(static_cast<float>(elapsed * 1000.0));
    const double dt = clampFrameTime(elapsed);
    loop.frameSeconds = dt;
    loop.uiClock += static_cast<float>(dt);

    // A shown run: the player's input or the automation, the fixed steps, the camera.
    const bool* keys = SDL_GetKeyboardState(nullptr);
    shell.updateRun(dt, {.forward = keys[SDL_SCANCODE_W],
                         .back = keys[SDL_SCANCODE_S],
                         .left = keys[SDL_SCANCODE_A],
                         .right = keys[SDL_SCANCODE_D],
                         .jump = keys[SDL_SCANCODE_SPACE],
                         .uiWantsKeyboard = io.WantCaptureKeyboard,
                         .loopSeconds = static_cast<double>(now - loop.loopStart) * 1e-9});

    // The UI frame and the renderer's statistics.
    ImGui_ImplSDL3_NewFrame();
    applyUiScale(p.uiContext);
    ImGui::NewFrame();
    readRenderTimings(gfx::getStats(), renderTimings);

    // Replies of finished server requests run here, on the main thread; then the screens.
    shell.frameInterface(p.uiContext, p.serverApi, static_cast<float>(dt), nowSeconds(), p.gpuName, renderTimings);

    // The run's scene or the menu backdrop, the interface over it, the frame submitted. A
    // minimised window (a display without area) draws nothing and waits for its events instead.
    ImGui::Render();
    if (displayHasArea()) {
      if (shell.inRun()) shell.renderRun(shell.inStands(), nowSeconds());
      else shell.renderMenuFrame(io.DisplayFramebufferScale.x, io.DisplayFramebufferScale.y);
      p.imguiBgfx.render(ImGui::GetDrawData());
      gfx::frame();
      // Previews asked for from here on belong to the next frame; older ones may be evicted.
      p.modelCaches->nextFrame();
    } else {
      SDL_WaitEventTimeout(nullptr, kMinimisedWaitMs);
    }

    // Given both a benchmark and a screenshot, the loop ends once both are done, and a shot
    // still waiting for its delay is taken when the bench window closes.
    const double loopSeconds = static_cast<double>(nowNanoseconds() - loop.loopStart) * 1e-9;
    if (bench.sample(loopSeconds, {.inRun = shell.inRun(),
                                   .tickMs = shell.session.run() ? shell.session.run()->tickMs : 0.0,
                                   .simMs = p.simulation->stepMs,
                                   .sceneMs = shell.session.frame().sceneMs,
                                   .crowdMs = shell.session.frame().crowdMs,
                                   .submitMs = renderTimings.submitMs,
                                   .gpuMs = renderTimings.gpuMs,
                                   .draws = renderTimings.draws}))
      shot.takeNow();
    if (!shot.step(loopSeconds, p.renderer)) return 1;
    if ((bench.closed() || shot.written()) && (!bench.wanted() || bench.closed()) &&
        (!shot.wanted() || shot.written())) {
      loop.running = false;
    }
    loop.lastFrameTime = now;
  }
  return 0;
}

}  // namespace
}  // namespace ve

extern "C" int SDL_main(int argc, char* argv[]) {
  using namespace ve;
  Program program;
  if (const std::optional<int> failed = startProgram(program, argc, argv)) return *failed;
  BenchSampler bench(program.options.bench);
  ScreenshotTaker shot(program.options.screenshot, program.options.shotDelay);
  int exitCode = runFrameLoop(program, bench, shot);
  // The loop's own reason stays; a signal from here on waits for the shutdown below.
  (void)endStopSignalWatch();

  endSession(program);
  if (exitCode == 0) shot.reportUnwritten();
  const Run* run = program.shell.session.run();
  if (!bench.finish({.gpuName = program.gpuName, .width = program.renderer.width,
                     .height = program.renderer.height, .workerThreads = program.scheduler->numTaskThreads(),
                     .pitBout = run && run->setup.pitBout}))
    exitCode = 1;
  writeExitLogOf(program);
  stopProgram(program);
  return exitCode;
}

int main(int argc, char* argv[]) { return SDL_RunApp(argc, argv, SDL_main, nullptr); }
