/*
 * Passes the editor's disk calls on to the machine's disk and hands the results back unchanged.
 * Dos keeps nothing but a reference to the machine, so the machine must outlive it, and two Dos
 * objects on one machine work on the same disk.
 */
#include "screen/dos.h"

#include "pc/disk.h"

namespace mme {

int Dos::getCurrentDrive() {
  return pc_.disk.currentDrive();
}
int Dos::selectDrive(int drive) {
  return pc_.disk.selectDrive(drive);
}
int Dos::findFirst(uint8_t* area, const char* pattern, int attributes) {
  return pc_.disk.findFirst(area, pattern, attributes);
}
int Dos::findNext() {
  return pc_.disk.findNext();
}

int Dos::openFile(const char* name) {
  return pc_.disk.open(name);
}
int Dos::readFile(int handle, void* buffer, int count) {
  return pc_.disk.read(handle, buffer, count);
}
int Dos::writeFile(int handle, const void* buffer, int count) {
  return pc_.disk.write(handle, buffer, count);
}
int Dos::closeFile(int handle) {
  return pc_.disk.close(handle);
}
int Dos::createReplacement(const char* name) {
  return pc_.disk.createReplacement(name);
}
int Dos::commitReplacements(std::span<const int> handles) {
  return pc_.disk.commitReplacements(handles);
}
void Dos::discardReplacement(int handle) {
  pc_.disk.discardReplacement(handle);
}

// The caller gets a pointer into a string it does not own: copy the text to keep it past further
// disk calls.
const char* Dos::failureReason() const {
  return pc_.disk.failureReason().c_str();
}
const std::vector<pc::FileAfterFailedCommit>& Dos::unrestoredCommit() const {
  return pc_.disk.unrestoredCommit();
}
std::vector<pc::SaveLeftover> Dos::leftoversOfCutSaves() const {
  return pc_.disk.leftoversOfCutSaves();
}

// Null is refused here, before the name check would get it.
bool Dos::validFileName(const char* name) const {
  return name != nullptr && pc::isValidDosName(name);
}

}  // namespace mme
