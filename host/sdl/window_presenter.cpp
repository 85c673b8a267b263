/*
 * Turns the machine's screen into the window's picture each frame. Present renders the adapter
 * into frame_, draws the pointer over it in graphics mode, uploads it to the 640 x 350 streaming
 * texture, and copies that into the rectangle FitPicture gives inside the renderer's output.
 * Create has to come first: until it has made the renderer and texture, Present, View and
 * RenewTextures do nothing or give an empty view. Sharpened keeps a render target at whole
 * multiples of the screen and rebuilds it only when the fitted size needs another multiple.
 * SaveScreenshot reads the adapter directly and shares no state with the presenter.
 */
#include "host/sdl/window_presenter.h"

#include <algorithm>
#include <cstdio>

#include "host/picture.h"
#include "pc/machine.h"

namespace pc {

WindowPresenter::WindowPresenter(bool aspect) : aspect_(aspect) {
  // One 32-bit pixel per screen pixel, so the buffer can go to SDL_UpdateTexture with a pitch of
  // kScreenWidth * 4 bytes.
  frame_.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
}

bool WindowPresenter::Create(SDL_Window* window) {
  // No vertical sync: presenting must never hold up the program's clock.
  renderer_ = SDL_CreateRenderer(window, -1, 0);
  // Where no accelerated renderer can be made, the software renderer is tried.
  if (!renderer_) renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_ || !CreateTextures()) {
    // Also frees a renderer made before the texture failed, so a false return leaves nothing
    // behind.
    Destroy();
    return false;
  }
  return true;
}

bool WindowPresenter::CreateTextures() {
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                               kScreenHeight);
  if (!texture_) return false;
  // Nearest scaling keeps hard pixel edges, both when this texture is drawn straight to the window
  // and when it is blown up into sharp_.
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  return true;
}

void WindowPresenter::DestroyTextures() {
  if (sharp_) SDL_DestroyTexture(sharp_);
  if (texture_) SDL_DestroyTexture(texture_);
  sharp_ = nullptr;
  texture_ = nullptr;
  // Zero sizes make the next Sharpened call build a new target.
  sharp_w_ = sharp_h_ = 0;
}

void WindowPresenter::RenewTextures() {
  if (!renderer_) return;
  DestroyTextures();
  CreateTextures();
}

void WindowPresenter::Destroy() {
  DestroyTextures();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
}

WindowView WindowPresenter::View(SDL_Window* window) const {
  // Zero sizes mark the view as invalid, so the mappings in view.cpp then answer {0, 0} or false.
  WindowView v{0, 0, 0, 0, aspect_};
  if (!window || !renderer_) return v;
  SDL_GetWindowSize(window, &v.window_w, &v.window_h);
  SDL_GetRendererOutputSize(renderer_, &v.pixel_w, &v.pixel_h);
  return v;
}

// The screen blown up by whole factors with hard pixel edges, to at least the
// size it is shown at, so that the smooth scaling to the final size blurs no
// more than the edge of a pixel. Null when the screen texture itself is right.
SDL_Texture* WindowPresenter::Sharpened(int w, int h) {
  // Rounded up. For example, w = 1500 gives kx = 2139 / 640 = 3, a 1920-wide target that is then
  // scaled down to 1500.
  const int kx = std::max(1, (w + kScreenWidth - 1) / kScreenWidth);
  const int ky = std::max(1, (h + kScreenHeight - 1) / kScreenHeight);
  // At exact multiples, nearest scaling of the screen texture already gives hard edges.
  if (w == kx * kScreenWidth && h == ky * kScreenHeight) return nullptr;
  // Without target support the screen texture is scaled directly, with nearest scaling.
  if (!SDL_RenderTargetSupported(renderer_)) return nullptr;
  if (!sharp_ || sharp_w_ != kx * kScreenWidth || sharp_h_ != ky * kScreenHeight) {
    if (sharp_) SDL_DestroyTexture(sharp_);
    sharp_w_ = kx * kScreenWidth;
    sharp_h_ = ky * kScreenHeight;
    sharp_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, sharp_w_, sharp_h_);
    if (!sharp_) {
      sharp_w_ = sharp_h_ = 0;
      return nullptr;
    }
    // The final scaling down to the fitted size is smooth.
    SDL_SetTextureScaleMode(sharp_, SDL_ScaleModeLinear);
  }
  if (SDL_SetRenderTarget(renderer_, sharp_) != 0) return nullptr;
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  // Puts back the default target, so Present draws into the window again.
  SDL_SetRenderTarget(renderer_, nullptr);
  return sharp_;
}

void WindowPresenter::Present(Machine& m) {
  if (!texture_) return;
  RenderScreenInto(m.adapter, frame_.data());
  if (m.graphics_mode() && m.mouse.visible()) {
    DrawPointer(frame_.data(), kScreenWidth, kScreenHeight, m.mouse.x(), m.mouse.y());
  }
  SDL_UpdateTexture(texture_, nullptr, frame_.data(), kScreenWidth * static_cast<int>(sizeof(uint32_t)));

  int pw = 0, ph = 0;
  SDL_GetRendererOutputSize(renderer_, &pw, &ph);
  const Rect r = FitPicture(pw, ph, aspect_);
  SDL_Texture* source = Sharpened(r.w, r.h);
  if (!source) source = texture_;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // Clearing to black leaves black borders around the fitted picture.
  SDL_RenderClear(renderer_);
  const SDL_Rect dst{r.x, r.y, r.w, r.h};
  SDL_RenderCopy(renderer_, source, nullptr, &dst);
  SDL_RenderPresent(renderer_);
}

void SaveScreenshot(Machine& m, const std::string& title) {
  if (!m.graphics_mode()) return;
  for (int n = 1; n <= 999; ++n) {
    char name[64];
    // The title is cut to 40 characters, so the name always fits the 64-byte buffer; "GAME" gives
    // GAME001.png.
    std::snprintf(name, sizeof name, "%.40s%03d.png", title.c_str(), n);
    const std::string path = m.files.dir() + "/" + name;
    // The first free name is used; only one write is tried, even when that write fails.
    if (m.files.Exists(name)) continue;
    if (WritePng(path, StretchToAspect(RenderScreen(m.adapter)))) {
      std::fprintf(stderr, "%s: screenshot saved as %s\n", title.c_str(), path.c_str());
    } else {
      std::fprintf(stderr, "%s: cannot write the screenshot %s\n", title.c_str(), path.c_str());
    }
    return;
  }
  std::fprintf(stderr, "%s: no free screenshot name left\n", title.c_str());
}

}  // namespace pc
