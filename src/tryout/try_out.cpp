#include "tryout/try_out.h"

#include <deque>
#include <optional>

#include "formats/image_dump.h"
#include "formats/menu_image.h"
#include "model/cp437.h"
#include "tryout/mouse_state.h"
#include "tryout/try_screen.h"

namespace tryout {

namespace {

constexpr int kCtrlC = 3;
constexpr int kTab = 9;
constexpr int kEsc = 27;
// Enough items to fill the transcript's rows however short they are.
constexpr size_t kTranscriptKept = 64;

struct ButtonSlot {
  pc::Button button;
  mme::Slot slot;
};
constexpr ButtonSlot kButtonSlots[] = {{pc::Button::Left, mme::Lt_Btn},
                                       {pc::Button::Right, mme::Rt_Btn},
                                       {pc::Button::Middle, mme::Mid_Btn}};

std::string quoted(const std::string& title) {
  return "\"" + title + "\"";
}

class TryOut {
 public:
  TryOut(pc::Machine& machine, const mme::ImageContents& image, const TryOutConfig& config)
      : machine_(machine), image_(image), config_(config), current_(globalState(image)) {}

  void run() {
    startUp();
    while (poll() && (!config_.endOfRound || config_.endOfRound())) {
    }
    shutDown();
  }

 private:
  // The machine, as a DOS program reaches it.
  pc::Regs mouseCall(uint16_t function) {
    pc::Regs r;
    r.ax = function;
    machine_.int33(r);
    return r;
  }
  pc::Regs videoCall(uint16_t ax, uint16_t cx = 0) {
    pc::Regs r;
    r.ax = ax;
    r.cx = cx;
    machine_.int10(r);
    return r;
  }
  // A key as DOS direct console input gives it, extended keys negated; 0 for none.
  int readKey() {
    const int c = machine_.consoleIo(0xFF);
    if (c < 0) return 0;
    if (c != 0) return c;
    return -machine_.consoleIo(0xFF);
  }

  void startUp() {
    videoCall(0x0003);
    monochrome_ = (videoCall(0x0F00).ax & 0xFF) == 7;
    palette_ = paletteFor(monochrome_);
    videoCall(0x0100, 0x2000);  // no text cursor
    mouseCall(0);
    mouseCall(11);  // motion from before the start does not count
    redraw();
    mouseCall(1);
  }

  void shutDown() {
    mouseCall(2);
    videoCall(0x0003);
  }

  // One round: the mouse (waiting while nothing changes), the keys, the motion, the
  // buttons; false when the user leaves.
  bool poll() {
    const pc::Regs mouse = mouseCall(3);
    col_ = static_cast<int16_t>(mouse.cx) / pc::kPixelsPerCell;
    row_ = static_cast<int16_t>(mouse.dx) / pc::kPixelsPerCell;
    for (int key; (key = readKey()) != 0;) {
      if (key == kEsc || key == 'q' || key == kCtrlC) return false;
      if (key == kTab) panelShown_ = !panelShown_;
    }
    const pc::Regs motion = mouseCall(11);
    judgeMotion(static_cast<int16_t>(motion.cx), static_cast<int16_t>(motion.dx));
    const uint16_t pressed = mouse.bx & ~buttons_;
    buttons_ = mouse.bx;
    for (const ButtonSlot& b : kButtonSlots)
      if (pressed & static_cast<uint16_t>(b.button)) press(b);
    redraw();
    return true;
  }

  // Motion counts only while no pop-up is open; in a pop-up it points at options. A slot
  // that fires again and again in one round acts once, with the count.
  void judgeMotion(int dx, int dy) {
    if (popup_) return;
    const std::vector<mme::Slot> fired = motion_.add(dx, dy, current_);
    for (size_t i = 0, times = 1; i < fired.size() && !popup_; i += times) {
      for (times = 1; i + times < fired.size() && fired[i + times] == fired[i];) ++times;
      runTarget(current_.targets[fired[i]], mme::kSlotNames[fired[i]], times);
    }
  }

  void press(const ButtonSlot& b) {
    const std::string source = mme::kSlotNames[b.slot];
    if (!popup_) {
      runTarget(current_.targets[b.slot], source);
      return;
    }
    const mme::ImageMenu& menu = image_.menus[*popup_];
    if (b.button == pc::Button::Right || !insideBox(menu, col_, row_)) {
      event(source, "close " + menuText(*popup_));
      closePopup();
      return;
    }
    const int option = optionAt(menu, col_, row_);
    if (b.button == pc::Button::Left && option >= 0) choose(static_cast<size_t>(option));
  }

  // What a slot or a follow action names: a menu opens, a macro is sent (`times` over),
  // none does nothing.
  void runTarget(uint16_t offset, const std::string& source, size_t times = 1) {
    const mme::ImageTarget t = image_.target(offset, false);
    if (t.kind == mme::ImageTarget::Menu) openPopup(t.index, source);
    if (t.kind == mme::ImageTarget::Macro)
      send(image_.macros[t.index].keys, source, " (macro " + std::to_string(t.index + 1) + ")",
           times);
  }

  // An option's keys are sent, its own mouse state laid over the current one, then its
  // follow action is taken.
  void choose(size_t index) {
    const size_t menu = *popup_;
    const mme::ImageOption& option = image_.menus[menu].options[index];
    const std::string source = "option " + std::to_string(index + 1) + " " + quoted(option.title) +
                               " of menu " + std::to_string(menu + 1);
    closePopup();
    send(option.keys.keys, source, "");
    if (option.mouseState) {
      applyOwnState(current_, *option.mouseState);
      event(source, "state " + stateText(*option.mouseState));
    }
    if (option.follow) runTarget(*option.follow, source);
  }

  void openPopup(size_t menu, const std::string& source) {
    const mme::ImageMenu& m = image_.menus[menu];
    event(source,
          "open " + menuText(menu) + " at " + std::to_string(m.x) + "," + std::to_string(m.y));
    popup_ = menu;
    motion_.reset();
  }

  void closePopup() {
    popup_.reset();
    motion_.reset();
  }

  void send(const std::vector<int16_t>& keys, const std::string& source, const std::string& note,
            size_t times = 1) {
    const std::string count = times > 1 ? " x " + std::to_string(times) : "";
    const std::string text = mme::keyListCp437(keys);
    event(source, "send " + text + note + count);
    if (keys.empty()) return;
    sent_.push_back(text + count);
    if (sent_.size() > kTranscriptKept) sent_.pop_front();
  }

  void event(const std::string& source, const std::string& what) {
    if (config_.log) config_.log(mme::cp437ToUtf8(source + ": " + what));
  }

  std::string menuText(size_t menu) const {
    return "menu " + std::to_string(menu + 1) + " " + quoted(image_.menus[menu].title);
  }

  // A reference as the log and the panel name it; the panel adds a macro's keys.
  std::string targetText(uint16_t offset, bool withKeys) const {
    const mme::ImageTarget t = image_.target(offset, true);
    switch (t.kind) {
      case mme::ImageTarget::None:
        return "none";
      case mme::ImageTarget::NoChange:
        return "no change";
      case mme::ImageTarget::Menu:
        return menuText(t.index);
      case mme::ImageTarget::Macro: {
        std::string text = "macro " + std::to_string(t.index + 1);
        if (withKeys) text.append(" ").append(mme::keyListCp437(image_.macros[t.index].keys));
        return text;
      }
      case mme::ImageTarget::Nothing:
        break;
    }
    return "offset " + std::to_string(offset);
  }

  // The slots and sensitivities an option's own state sets; those it leaves are not named.
  std::string stateText(const mme::ImageMouseState& own) const {
    std::string text;
    const auto add = [&text](const std::string& part) {
      text += (text.empty() ? "" : ", ") + part;
    };
    for (int slot = 0; slot < mme::kSlotCount; ++slot)
      if (own.targets[slot] != mme::kNoChangeOffset)
        add(std::string(mme::kSlotNames[slot]) + " " + targetText(own.targets[slot], false));
    if (own.xSensitivity != 0) add("X sensitivity " + std::to_string(own.xSensitivity));
    if (own.ySensitivity != 0) add("Y sensitivity " + std::to_string(own.ySensitivity));
    return text.empty() ? "no change" : text;
  }

  std::vector<std::string> panelLines() const {
    std::vector<std::string> lines;
    for (int slot = 0; slot < mme::kSlotCount; ++slot) {
      std::string label = mme::kSlotNames[slot];
      label.resize(11, ' ');
      lines.push_back(label + targetText(current_.targets[slot], true));
    }
    // Labelled as the editor's hint labels them; the motion judge reads them as mickeys.
    lines.push_back("X sensitivity " + std::to_string(current_.xSensitivity) + " (Pixel/Mickey)");
    lines.push_back("Y sensitivity " + std::to_string(current_.ySensitivity) + " (Pixel/Mickey)");
    return lines;
  }

  Picture compose() const {
    Picture picture;
    drawSampleText(picture, palette_);
    drawTranscript(picture, sent_, palette_);
    drawStatusRow(picture, config_.fileName, palette_);
    if (popup_) {
      const mme::ImageMenu& menu = image_.menus[*popup_];
      drawPopup(picture, menu, optionAt(menu, col_, row_));
    }
    if (panelShown_) drawPanel(picture, panelLines(), palette_);
    return picture;
  }

  // Video memory takes the new picture, the pointer hidden while it changes.
  void redraw() {
    const Picture picture = compose();
    const uint16_t segment = monochrome_ ? pc::kMonoSegment : pc::kColourSegment;
    bool hidden = false;
    for (size_t i = 0; i < picture.size(); ++i) {
      const auto offset = static_cast<uint32_t>(i * 2);
      if (machine_.video.peek(segment, offset) == picture[i].ch &&
          machine_.video.peek(segment, offset + 1) == picture[i].attr)
        continue;
      if (!hidden) mouseCall(2);
      hidden = true;
      machine_.video.poke(segment, offset, picture[i].ch);
      machine_.video.poke(segment, offset + 1, picture[i].attr);
    }
    if (hidden) mouseCall(1);
  }

  pc::Machine& machine_;
  const mme::ImageContents& image_;
  const TryOutConfig& config_;
  bool monochrome_ = false;
  Palette palette_;
  CurrentState current_;
  MotionJudge motion_;
  std::optional<size_t> popup_;   // the menu that stands open
  std::deque<std::string> sent_;  // the transcript, code page 437, oldest first
  bool panelShown_ = false;
  uint16_t buttons_ = 0;
  int col_ = 0, row_ = 0;
};

}  // namespace

void runTryOut(pc::Machine& machine, const mme::ImageContents& image, const TryOutConfig& config) {
  TryOut(machine, image, config).run();
}

}  // namespace tryout
