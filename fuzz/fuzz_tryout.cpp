// Any byte stream that reads as a well-formed image, played by the try-out: every button,
// then a click on every option line of every pop-up wherever its box stands, and motion
// across the screen, so that every reference and position of the image is followed.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "formats/image_reader.h"
#include "pc/machine.h"
#include "pc/scripted_host.h"
#include "tryout/try_out.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mme::ImageContents image;
  if (mme::readImage(std::span<const uint8_t>(data, size), image)) return 0;
  pc::ScriptedHost host;
  for (const pc::Button b : {pc::Button::Middle, pc::Button::Right, pc::Button::Left})
    host.click(b).keys({'\t'});
  for (const mme::ImageMenu& menu : image.menus)
    for (size_t i = 0; i < menu.options.size(); ++i)
      host.clickAt(menu.x + 1, menu.y + 3 + static_cast<int>(i)).click(pc::Button::Left);
  host.move(0, 0).move(79, 24).move(0, 24).move(79, 0).keys({'q'});
  pc::Machine machine(host);
  const tryout::TryOutConfig config{"FUZZ.TMU", [](const std::string&) {}, [] { return true; }};
  try {
    tryout::runTryOut(machine, image, config);
  } catch (const pc::PowerOff&) {
  }
  return 0;
}
