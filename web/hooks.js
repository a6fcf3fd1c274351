// What the page's tests and the benchmark read of the page: one object, window.mmeTest.
export const hooks = {
  screen: null,        // the Screen, whose cells are what is drawn
  contract: '',        // the program's contract as it told it (JSON)
  firstFrame: 0,       // performance.now() of the first frame shown
  lastFrame: 0,        // and of the last
  frames: 0,           // frames shown
  keeps: 0,            // commits both drives kept
  journalWrites: 0,    // writes of the journal of unsaved work stored (or discards)
  waitStackPeak: 0,    // the most of the saved stack a wait has used, in bytes
  waitStackSize: 0,    // the size the build gave that stack
  ended: false,        // the program has ended
};
window.mmeTest = hooks;
