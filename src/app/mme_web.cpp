// mme in the browser: the editor on a virtual PC shown in the page; or, with the page's
// ?try=NAME.TMU, the try-out of an image on drive C:.
#include <optional>
#include <string>

#include "formats/menu_text.h"
#include "pc/disk.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "shell/main_loop.h"
#include "tryout/image_file.h"
#include "tryout/try_out.h"
#include "web/browser_page.h"
#include "web/dos_spelling.h"
#include "web/image_drives.h"
#include "web/start_file.h"
#include "web/web_host.h"

namespace {

constexpr int kDriveC = 2;
constexpr int kDriveD = 3;

// An empty text when the try-out ran, else why it could not.
std::string tryImage(web::BrowserPage& page, pc::Machine& machine, const std::string& given) {
  const std::optional<std::string> name = web::dosNameOf(given);
  if (!name) return given + ": not a DOS file name";
  const std::string path =
      std::string(web::kDriveDirectory) + "/" + web::hostNameFromDosName(*name);
  // Named as the PC names it: on drive C:, where the page keeps its files.
  const std::string dosName = "C:" + web::hostNameFromDosName(*name);
  mme::ImageContents image;
  std::string error;
  if (!tryout::loadImageFile(
          path,
          {dosName, "load it as a .TMT file in the editor and save it: Save writes its image"},
          image, error))
    return error;
  tryout::TryOutConfig config{dosName, [&page](const std::string& line) { page.logLine(line); },
                              nullptr};
  tryout::runTryOut(machine, image, config);
  return {};
}

}  // namespace

int main() {
  web::BrowserPage page;
  if (const std::string differs = page.agree(mme::kMaxTextFileSize); !differs.empty()) {
    page.ended(differs);
    return 1;
  }
  web::WebHost host(page);
  pc::Machine machine(host, pc::MachineConfig{page.monochrome()});
  machine.disk.spellHostNamesWith(web::utf8HostNames());
  machine.disk.mapDrive(kDriveC, web::kDriveDirectory);
  machine.disk.selectDrive(kDriveC);
  if (page.offersFolderDrive()) machine.disk.mapDrive(kDriveD, web::kFolderDriveDirectory);
  // Drives A: and B: on the page's disk images: those it keeps now, and any it is given
  // later, taken when the program wakes.
  web::ImageDrives images;
  images.take(page, machine.disk);
  page.afterEachWait([&] { images.take(page, machine.disk); });
  // A save stands only once the browser keeps both files (on C:, D: or in an image).
  machine.disk.keepCommitsWith([&] {
    images.handOver(page);
    if (!page.keepFiles()) {
      images.putBack();
      return false;
    }
    images.kept(page);
    return true;
  });
  std::string message;
  web::PageJournal journal;
  try {
    const std::string tryName = page.tryImage();
    if (!tryName.empty()) {
      message = tryImage(page, machine, tryName);
    } else if (const std::string start = page.startFile(); start.empty()) {
      host.keepWorkIn(&journal);
      mme::runEditor(machine);
    } else if (const std::string name = web::startFileName(start, message); !name.empty()) {
      host.keepWorkIn(&journal);
      mme::runEditor(machine, name);
    }
  } catch (const pc::PowerOff&) {
  }
  host.present(machine);
  page.ended(message);
  return 0;
}
