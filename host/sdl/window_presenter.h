// What the window shows: the screen through the palette, with the driver's
// pointer where it is visible, blown up with hard pixel edges and fitted into
// the window (4:3 or 1:1). Also the user's screenshot.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/view.h"

namespace pc {

class Machine;

class WindowPresenter {
 public:
  explicit WindowPresenter(bool aspect);
  ~WindowPresenter() { Destroy(); }
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;

  // The renderer and the screen texture for a window; false when SDL has none.
  bool Create(SDL_Window* window);
  void Destroy();
  // After the renderer lost its textures (a device reset).
  void RenewTextures();

  // Where the picture lies in the window, in window and in output pixels.
  WindowView View(SDL_Window* window) const;
  void Present(Machine& m);

 private:
  SDL_Texture* Sharpened(int w, int h);
  bool CreateTextures();
  void DestroyTextures();

  bool aspect_;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;  // the screen, 640 x 350
  SDL_Texture* sharp_ = nullptr;    // the screen blown up by whole factors
  int sharp_w_ = 0, sharp_h_ = 0;
  std::vector<uint32_t> frame_;
};

// The picture as the user sees it (palette applied, 4:3), without the
// pointer, into the next free TITLEnnn.png of the program's directory; says
// on standard error where it went. Nothing in text mode.
void SaveScreenshot(Machine& m, const std::string& title);

}  // namespace pc
